// How cells look on a terminal: the colour mapping, colour pairs, and the ASCII glyphs.
#include "forms/terminal/colour_map.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <vector>

#include "forms/terminal/glyphs.hpp"

namespace forms::terminal {
void PrintTo(const Look& l, std::ostream* os) {
  *os << "{fore " << l.fore << ", back " << l.back << (l.bold ? ", bold" : "")
      << (l.reverse ? ", reverse" : "") << (l.blank ? ", blank" : "") << "}";
}
}  // namespace forms::terminal

namespace colour_map_test {

namespace {

using namespace forms::terminal;

TEST(ColourMap, OurColoursInCursesOrder) {
  // 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 grey, then the bright ones.
  constexpr int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int d = 0; d < 16; ++d) EXPECT_EQ(curses_colour(d), expected[d]) << d;
}

TEST(ColourMap, ModeFromTerminal) {
  struct Case {
    bool has_colours;
    int colours, pairs;
    bool no_colour;
    ColourMode mode;
  };
  const Case cases[] = {
      {true, 256, 65536, false, ColourMode::sixteen},  // xterm-256color, tmux-256color
      {true, 16, 256, false, ColourMode::sixteen},
      {true, 8, 64, false, ColourMode::eight},  // xterm, linux
      {true, 256, 65536, true, ColourMode::mono},  // NO_COLOR
      {false, -1, -1, false, ColourMode::mono},  // vt100
  };
  for (const Case& c : cases)
    EXPECT_EQ(choose_colour_mode(c.has_colours, c.colours, c.pairs, c.no_colour), c.mode)
        << c.colours << " colours";
}

TEST(ColourMap, Looks) {
  struct Case {
    int fore, back;
    ColourMode mode;
    Look look;
  };
  const Case cases[] = {
      {15, 1, ColourMode::sixteen, {15, 4, false, false, false}},
      {14, 3, ColourMode::sixteen, {11, 6, false, false, false}},
      {0, 12, ColourMode::sixteen, {0, 9, false, false, false}},
      // Eight colours: bright text in bold, bright backgrounds in their dark form.
      {15, 1, ColourMode::eight, {7, 4, true, false, false}},
      {9, 14, ColourMode::eight, {4, 3, true, false, false}},
      {7, 0, ColourMode::eight, {7, 0, false, false, false}},
      // No colour: light backgrounds reversed, bright text bold, hidden text blank.
      {7, 0, ColourMode::mono, {7, 0, false, false, false}},
      {0, 7, ColourMode::mono, {7, 0, false, true, false}},
      {15, 1, ColourMode::mono, {7, 0, true, false, false}},
      {1, 15, ColourMode::mono, {7, 0, false, true, false}},
      {3, 3, ColourMode::mono, {7, 0, false, false, true}},
      // Between dark colours black is the paper: a panel plain, its selection reversed.
      {0, 3, ColourMode::mono, {7, 0, false, false, false}},
      {3, 0, ColourMode::mono, {7, 0, false, true, false}},
      {14, 12, ColourMode::mono, {7, 0, true, false, false}},
      {15, 7, ColourMode::mono, {7, 0, true, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fore) + " on " + std::to_string(c.back) + " mode " +
                 std::to_string(static_cast<int>(c.mode)));
    EXPECT_EQ(look_for(c.fore, c.back, c.mode), c.look);
  }
}

TEST(ColourMap, ReaderLooksStayApartWithoutColour) {
  struct Colours {
    int fore, back;
  };
  // The reader's colours in its two schemes: frames and lists, a list's selection, the text
  // lines, the marked line, search hits, the menu bar and its open menu. The footnote and
  // comment bars are full blocks in the frame colours.
  struct Scheme {
    const char* name;
    Colours frame, selection, text, marked, hit, menu, menu_open;
  };
  const Scheme schemes[] = {
      {"Original Color", {0, 3}, {3, 0}, {0, 7}, {0, 3}, {14, 12}, {0, 7}, {14, 4}},
      {"Mono Color", {0, 7}, {7, 0}, {7, 0}, {0, 7}, {0, 7}, {0, 7}, {7, 0}},
  };
  auto look = [](Colours c) { return look_for(c.fore, c.back, ColourMode::mono); };
  for (const Scheme& s : schemes) {
    SCOPED_TRACE(s.name);
    EXPECT_NE(look(s.marked), look(s.text)) << "the marked line";
    EXPECT_NE(look(s.hit), look(s.text)) << "a search hit";
    EXPECT_NE(look(s.frame), look(s.text)) << "the frames around the text";
    EXPECT_NE(look(s.selection), look(s.frame)) << "a list's selection";
    EXPECT_NE(look(s.menu_open), look(s.menu)) << "the open menu";
    for (Colours c : {s.frame, s.selection, s.text, s.marked, s.hit, s.menu, s.menu_open})
      EXPECT_FALSE(look(c).blank) << c.fore << " on " << c.back;
  }
}

TEST(ColourMap, PairsAreMadeAsUsedAndReusedWhenFull) {
  PairTable t(2);
  EXPECT_EQ(t.pair_for(7, 4).number, 1);
  EXPECT_TRUE(PairTable(1).pair_for(7, 4).fresh);
  EXPECT_FALSE(t.pair_for(7, 4).fresh);  // asked again: the same pair
  PairTable::Pair second = t.pair_for(0, 7);
  EXPECT_EQ(second.number, 2);
  EXPECT_TRUE(second.fresh);
  // Full: the nearest pair, the background counting most.
  EXPECT_EQ(t.pair_for(15, 4).number, 1);
  EXPECT_EQ(t.pair_for(0, 15).number, 2);
  EXPECT_FALSE(t.pair_for(0, 15).fresh);
  EXPECT_EQ(t.used(), 2);
  // A pair that would hide the text is the last choice.
  PairTable h(2);
  h.pair_for(4, 4);
  h.pair_for(7, 0);
  EXPECT_EQ(h.pair_for(7, 4).number, 2);
  EXPECT_EQ(PairTable(0).pair_for(7, 0).number, 0);
}

TEST(Glyphs, AsciiForEveryByte) {
  for (int b = 0; b < 256; ++b) {
    const char c = ascii_glyph(static_cast<unsigned char>(b));
    EXPECT_TRUE(c >= 0x20 && c < 0x7F) << b;
    if (b >= 0x20 && b < 0x7F) {
      EXPECT_EQ(c, static_cast<char>(b));
    }
  }
  const std::pair<unsigned char, char> spots[] = {
      {0x82, 'e'}, {0x9A, 'U'}, {0xC4, '-'}, {0xB3, '|'}, {0xDA, '+'}, {0xDB, '#'},
      {16, '>'},   {21, '$'},   {0xFF, ' '},
  };
  for (auto [b, c] : spots) EXPECT_EQ(ascii_glyph(b), c) << static_cast<int>(b);
}

// Glyphs the reader draws beside each other keep their ASCII stand-ins apart, and the flags
// inside a line of book text stand apart from its words and from the "]" that ends a link.
TEST(Glyphs, AsciiKeepsNeighboursApart) {
  struct Group {
    const char* where;
    std::vector<unsigned char> glyphs;
    bool no_letters_or_digits;
  };
  const Group groups[] = {
      {"scroll bar: arrows, track, thumb", {24, 25, 176, 219}, false},
      {"shades", {176, 177, 178, 219}, false},
      {"overview: grid line, bar, book mark, return mark, reader's place", {196, 178, 219, 16, 8}, false},
      {"chart navigator: page mark, cursor", {197, 219}, false},
      {"option button: chosen, not chosen", {7, ' '}, false},
      {"link and comment flags in a text line: 21, 4, 3, 1, ']'", {21, 4, 3, 1, ']', ' '}, true},
  };
  for (const Group& g : groups) {
    SCOPED_TRACE(g.where);
    for (std::size_t i = 0; i < g.glyphs.size(); ++i) {
      char a = ascii_glyph(g.glyphs[i]);
      if (g.no_letters_or_digits) {
        EXPECT_FALSE(std::isalnum(static_cast<unsigned char>(a))) << static_cast<int>(g.glyphs[i]) << " as " << a;
      }
      for (std::size_t j = i + 1; j < g.glyphs.size(); ++j)
        EXPECT_NE(a, ascii_glyph(g.glyphs[j]))
            << static_cast<int>(g.glyphs[i]) << " and " << static_cast<int>(g.glyphs[j]) << " as " << a;
    }
  }
}

}  // namespace

}  // namespace colour_map_test
