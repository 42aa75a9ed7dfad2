#pragma once
// What a code page 850 character looks like on a terminal that cannot show Unicode (a locale
// that is not UTF-8): the nearest ASCII character, so boxes, link marks and accented letters
// stay readable, and glyphs drawn side by side (a scroll bar's thumb and track, the overview's
// bars and marks) stay apart.
namespace forms::terminal {

char ascii_glyph(unsigned char cp850);

}  // namespace forms::terminal
