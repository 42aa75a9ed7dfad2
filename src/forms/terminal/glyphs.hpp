#pragma once
// What a code page 850 character looks like on a terminal that cannot show Unicode (a locale
// that is not UTF-8): the nearest ASCII character, so boxes, link marks and accented letters
// stay readable.
namespace forms::terminal {

char ascii_glyph(unsigned char cp850);

}  // namespace forms::terminal
