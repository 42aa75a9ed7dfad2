#include "forms/terminal/colour_map.hpp"

#include <limits>

namespace forms::terminal {
namespace {

// How light each of our colours looks, for the monochrome theme.
constexpr std::array<int, 16> kLightness = {0, 1, 2, 3, 1, 2, 2, 5, 2, 3, 4, 4, 3, 3, 5, 6};

// The usual RGB of the 16 curses colours (curses numbering), for finding the nearest pair.
struct Rgb {
  int r, g, b;
};
constexpr std::array<Rgb, 16> kCursesRgb = {{
    {0, 0, 0},       {170, 0, 0},     {0, 170, 0},     {170, 85, 0},
    {0, 0, 170},     {170, 0, 170},   {0, 170, 170},   {170, 170, 170},
    {85, 85, 85},    {255, 85, 85},   {85, 255, 85},   {255, 255, 85},
    {85, 85, 255},   {255, 85, 255},  {85, 255, 255},  {255, 255, 255},
}};

int distance(int a, int b) {
  const Rgb& x = kCursesRgb[static_cast<unsigned>(a) & 15u];
  const Rgb& y = kCursesRgb[static_cast<unsigned>(b) & 15u];
  return (x.r - y.r) * (x.r - y.r) + (x.g - y.g) * (x.g - y.g) + (x.b - y.b) * (x.b - y.b);
}

}  // namespace

ColourMode choose_colour_mode(bool has_colours, int colours, int colour_pairs, bool no_colour) {
  if (no_colour || !has_colours || colours < 8 || colour_pairs < 2) return ColourMode::mono;
  return colours >= 16 ? ColourMode::sixteen : ColourMode::eight;
}

Look look_for(int fore, int back, ColourMode mode) {
  fore &= 15;
  back &= 15;
  Look look;
  switch (mode) {
    case ColourMode::sixteen:
      look.fore = curses_colour(fore);
      look.back = curses_colour(back);
      break;
    case ColourMode::eight:
      // Bright foregrounds become bold (most terminals show bold in the bright colour);
      // a bright background has no form here but its dark one.
      look.fore = curses_colour(fore & 7);
      look.back = curses_colour(back & 7);
      look.bold = (fore & 8) != 0;
      break;
    case ColourMode::mono: {
      // Plain, bold and reverse video, chosen so that a pair and its swap (a list and its
      // selection) never look alike, and neither do the grey text area, the cyan panels
      // around it and the marked line. Light backgrounds (menus, dialogs, grey text, white)
      // are reversed. Between two of the dark colours (black, blue, green, cyan, red, magenta,
      // brown) it is the other way round: black on a dark colour, a panel, is plain text and
      // the colour on black, its selection, is reversed; so a line marked in the panel's
      // colours stands out of the reversed grey text. Bright text on plain is bold.
      const int lf = kLightness[static_cast<unsigned>(fore)];
      const int lb = kLightness[static_cast<unsigned>(back)];
      const bool dark_pair = fore < 7 && back < 7;
      look.fore = 7;
      look.back = 0;
      look.blank = fore == back;
      look.reverse = !look.blank && (dark_pair ? lf > lb : lb > lf);
      look.bold = !look.reverse && !look.blank && fore > 8;
      break;
    }
  }
  return look;
}

PairTable::Pair PairTable::pair_for(int fore, int back) {
  for (std::size_t i = 0; i < pairs_.size(); ++i)
    if (pairs_[i].fore == fore && pairs_[i].back == back) return {static_cast<int>(i) + 1, false};
  if (used() < capacity_) {
    pairs_.push_back({fore, back});
    return {used(), true};
  }
  if (pairs_.empty()) return {0, false};
  // The background weighs more: a wrong background shows over the whole cell.
  int best = 0;
  long best_cost = std::numeric_limits<long>::max();
  for (std::size_t i = 0; i < pairs_.size(); ++i) {
    long cost = 3L * distance(pairs_[i].back, back) + distance(pairs_[i].fore, fore);
    if (pairs_[i].fore == pairs_[i].back && fore != back) cost += 1000000L;  // never hide text
    if (cost < best_cost) {
      best_cost = cost;
      best = static_cast<int>(i) + 1;
    }
  }
  return {best, false};
}

}  // namespace forms::terminal
