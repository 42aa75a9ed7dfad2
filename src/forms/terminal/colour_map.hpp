#pragma once
// How the classic 16-colour text palette is shown on a terminal: straight on terminals with 16
// colours or more, with bold standing in for the bright foregrounds on 8-colour terminals, and
// as plain, bold and reverse video where colour is missing or turned off (NO_COLOR), keeping
// apart the looks that colour alone told apart: text, marked line, search hits, selections.
#include <array>
#include <vector>

namespace forms::terminal {

enum class ColourMode { sixteen, eight, mono };

// Picks the mode from what the terminal offers and whether the user asked for no colour.
ColourMode choose_colour_mode(bool has_colours, int colours, int colour_pairs, bool no_colour);

// Our colour d (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 light grey, 8..15
// the bright forms) as a curses colour number: curses counts red before blue.
constexpr int curses_colour(int d) {
  constexpr std::array<int, 8> order = {0, 4, 2, 6, 1, 5, 3, 7};
  return order[static_cast<unsigned>(d) & 7u] + ((d & 8) ? 8 : 0);
}

// What a cell looks like on the terminal: curses colours (unused in mono) and attributes.
struct Look {
  int fore = 7;
  int back = 0;
  bool bold = false;
  bool reverse = false;
  bool blank = false;  // text in its own background colour: draw a blank in mono
  friend bool operator==(const Look&, const Look&) = default;
};

Look look_for(int fore, int back, ColourMode mode);

// Colour pairs handed out as colours are used, numbered from 1 (pair 0 is the terminal's own).
// When the terminal has no pair left, the nearest pair already made is used.
class PairTable {
 public:
  explicit PairTable(int capacity) : capacity_(capacity) {}

  struct Pair {
    int number = 0;      // 0 only when the terminal has no pairs at all
    bool fresh = false;  // newly made: the caller tells curses with init_pair
  };
  // `fore` and `back` are curses colour numbers.
  Pair pair_for(int fore, int back);

  int used() const { return static_cast<int>(pairs_.size()); }

 private:
  struct Entry {
    int fore;
    int back;
  };
  int capacity_;
  std::vector<Entry> pairs_;  // pair i + 1
};

}  // namespace forms::terminal
