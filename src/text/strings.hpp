#pragma once
// Small string helpers. Trimming works on blanks (character 32) only; the ASCII case helpers
// leave bytes above 127 alone (text::upper upper-cases the accented letters too).
#include <cstddef>
#include <string>
#include <string_view>

namespace text {

std::string trim(std::string_view s);
std::string ltrim(std::string_view s);
std::string rtrim(std::string_view s);

// Cut to n characters or pad with blanks on the right to exactly n.
std::string pad(std::string_view s, std::size_t n);

bool iequals(std::string_view a, std::string_view b);
std::string ascii_upper(std::string_view s);
std::string ascii_lower(std::string_view s);

}  // namespace text
