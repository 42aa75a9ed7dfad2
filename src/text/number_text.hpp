#pragma once
// How the program turns numbers into text and text into numbers.
//
// A number in text is written in decimal with a leading blank when it is not negative and a
// minus sign when it is, never with a trailing blank; whole values have no decimal point, a
// value below 1 has no leading zero (" .5", "-.25"), and magnitudes of 1E+07 and more (1D+16
// for double precision) or below .01 are written with an exponent (" 1.234568E+07", " 1E-03").
#include <cstdint>
#include <string>
#include <string_view>

namespace text {

// The value as a single-precision variable holds it (rounded to float first), at most 7
// significant digits.
std::string number_text(double v);

// number_text of a whole number appended to `out`. The scans write some on every page (the page
// they are at, a counter): below 1E+07 a whole number needs nothing beyond its digits, which
// costs far less than the general conversion.
void append_number_text(std::string& out, std::int64_t v);

// The same for double-precision variables: up to 16 significant digits, "D" as the exponent
// letter, exponent form from 1D+16.
std::string number_text_double(double v);

// number_text with one trailing blank: a number printed as an item.
std::string number_item(double v);

// number_text without its leading blank (negative numbers keep the "-").
std::string number_plain(double v);

// The value of the number the text begins with, after leading blanks and tabs: an optional
// sign, digits, an optional point and digits, an optional exponent (E or D, either case). 0
// when the text does not begin with a number ("12abc" gives 12, "abc" gives 0).
double leading_number(std::string_view s);

// To the nearest whole number, a half going to the even neighbour (2.5 gives 2, 3.5 gives 4).
double round_half_even(double v);

}  // namespace text
