#pragma once
// Small text helpers the screen tests share.
#include <string>
#include <string_view>

namespace testing_support {

// `s` written n times.
inline std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// `s` cut or padded with blanks to n characters (a page line's 60 by default).
inline std::string pad(std::string s, std::size_t n = 60) {
  s.resize(n, ' ');
  return s;
}

}  // namespace testing_support
