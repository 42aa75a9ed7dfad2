/*
 * Checks short names and matches them against wildcard patterns. Both split a name at its first
 * point and treat the two parts apart, with widths of 8 and 3. For matching, each part becomes an
 * upper-cased, blank-padded array, so the comparison is position by position. A name is checked
 * before it is matched, because the arrays silently drop what exceeds their width.
 */
#include "os/names.hpp"

#include <algorithm>
#include <array>

namespace os {
namespace {

bool is_name_char(unsigned char c) {
  // Taken as unsigned, bytes from 128 up pass this test and count as name characters; a signed
  // char would make them negative and refuse them.
  if (c < 32 || c == 127) return false;
  static constexpr std::string_view kForbidden = " .\"*+,/:;<=>?\\[]|";
  return kForbidden.find(static_cast<char>(c)) == std::string_view::npos;
}

bool valid_part(std::string_view part, std::size_t max) {
  if (part.empty() || part.size() > max) return false;
  return std::all_of(part.begin(), part.end(),
                     [](char c) { return is_name_char(static_cast<unsigned char>(c)); });
}

char upper_ascii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// One part of a name in the fixed-width form the wildcard rules work on: blank-padded to
// `width`; in a pattern, "*" fills the rest of the part with "?".
template <std::size_t Width>
std::array<char, Width> fixed_part(std::string_view part, bool pattern) {
  std::array<char, Width> out;
  out.fill(' ');
  for (std::size_t i = 0; i < Width && i < part.size(); ++i) {
    if (pattern && part[i] == '*') {
      std::fill(out.begin() + static_cast<long>(i), out.end(), '?');
      break;
    }
    out[i] = upper_ascii(part[i]);
  }
  return out;
}

template <std::size_t Width>
bool part_matches(std::string_view pattern, std::string_view name) {
  auto p = fixed_part<Width>(pattern, true);
  auto n = fixed_part<Width>(name, false);
  for (std::size_t i = 0; i < Width; ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}

// A second point stays in the extension, where is_name_char refuses it for a name.
std::pair<std::string_view, std::string_view> split(std::string_view name) {
  std::size_t point = name.find('.');
  if (point == std::string_view::npos) return {name, {}};
  return {name.substr(0, point), name.substr(point + 1)};
}

}  // namespace

bool is_dos_name(std::string_view name) {
  auto [base, extension] = split(name);
  if (!valid_part(base, 8)) return false;
  // split gives an empty extension for both "ABC" and "ABC."; this tells them apart, and the
  // second is refused.
  if (name.find('.') == std::string_view::npos) return true;
  return valid_part(extension, 3);
}

bool matches_pattern(std::string_view pattern, std::string_view name) {
  // Without this, "LONGFILENAME" would be cut to "LONGFILE" and match that pattern.
  if (!is_dos_name(name)) return false;
  auto [pattern_base, pattern_extension] = split(pattern);
  auto [name_base, name_extension] = split(name);
  return part_matches<8>(pattern_base, name_base) &&
         part_matches<3>(pattern_extension, name_extension);
}

}  // namespace os
