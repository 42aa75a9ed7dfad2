#pragma once
// Small text helpers the screen tests share.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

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

// A key sequence: `key` n times.
inline std::vector<std::string> repeated(const std::string& key, int n) {
  return std::vector<std::string>(static_cast<std::size_t>(n), key);
}

// Key sequences one after the other.
inline std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace testing_support
