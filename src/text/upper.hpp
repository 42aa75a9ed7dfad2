#pragma once
// Upper-casing of code page 850 text: the ASCII letters and the accented lower-case letters of
// the page become their capitals; letters without a capital on the page (ß, ÿ, µ, dotless ı)
// and everything else stay as they are. A byte above 127 never turns into an ASCII one.
#include <string>
#include <string_view>

namespace text {

unsigned char upper_char(unsigned char c);
std::string upper(std::string_view s);

}  // namespace text
