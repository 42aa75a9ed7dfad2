/*
 * Converts text between code page 850 bytes and UTF-8, one character at a time, with Unicode code
 * points as the step between. Going out, a byte indexes a 256-entry table and the code point is
 * encoded; coming in, a decoder takes code points off the front of a view and a sorted reverse of
 * the same table is searched for the byte. The string functions loop over these steps and differ
 * in how they treat line feeds and characters without a byte.
 */
#include "text/cp850.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace text {
namespace {

constexpr std::array<char32_t, 256> kToUnicode = {
#include "text/cp850_table.inc"
};

// Sorted (unicode, byte) pairs for the reverse lookup, built once.
struct Reverse {
  std::array<std::pair<char32_t, unsigned char>, 256> pairs{};
  // Entries from `size` on stay zero, so the sort and the search must both stop there.
  std::size_t size = 0;
  Reverse() {
    // Standard characters first (32..255), then the glyph-only control range fills the gaps.
    auto add = [&](int b) {
      char32_t u = kToUnicode[b];
      // The first byte added for a character keeps it, so the order of the two loops below decides
      // which byte wins.
      for (std::size_t i = 0; i < size; ++i)
        if (pairs[i].first == u) return;
      pairs[size++] = {u, static_cast<unsigned char>(b)};
    };
    for (int b = 32; b < 256; ++b) add(b);
    // Byte 0 is left out because unicode_to_cp850 answers 0 before it searches.
    for (int b = 1; b < 32; ++b) add(b);
    std::sort(pairs.begin(), pairs.begin() + static_cast<long>(size));
  }
};

const Reverse& reverse() {
  static const Reverse r;
  return r;
}

}  // namespace

char32_t cp850_to_unicode(unsigned char byte) { return kToUnicode[byte]; }

std::optional<unsigned char> unicode_to_cp850(char32_t ch) {
  if (ch == 0) return 0;
  if (ch < 0x80 && ch >= 0x20 && ch != 0x7F) return static_cast<unsigned char>(ch);
  const Reverse& r = reverse();
  auto end = r.pairs.begin() + static_cast<long>(r.size);
  // 0 is the lowest possible byte, so the search lands on the pair for `ch` itself if there is
  // one.
  auto it = std::lower_bound(r.pairs.begin(), end, std::pair<char32_t, unsigned char>{ch, 0});
  if (it != end && it->first == ch) return it->second;
  // Control characters pass through.
  if (ch < 0x20 || ch == 0x7F) return static_cast<unsigned char>(ch);
  return std::nullopt;
}

void append_utf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out.push_back(static_cast<char>(ch));
  } else if (ch < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else if (ch < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (ch >> 12)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (ch >> 18)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  }
}

char32_t next_utf8(std::string_view& in) {
  if (in.empty()) return 0;
  auto b0 = static_cast<unsigned char>(in[0]);
  int len = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
  if (len == 0 || in.size() < static_cast<std::size_t>(len)) {
    // Dropping a single byte lets decoding resume at the next one: a lone E2 82 gives U+FFFD
    // twice.
    in.remove_prefix(1);
    return 0xFFFD;
  }
  char32_t ch = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
  for (int i = 1; i < len; ++i) {
    auto b = static_cast<unsigned char>(in[static_cast<std::size_t>(i)]);
    if ((b & 0xC0) != 0x80) {
      in.remove_prefix(1);
      return 0xFFFD;
    }
    ch = (ch << 6) | (b & 0x3F);
  }
  // Overlong forms, UTF-16 surrogates and values past U+10FFFF are malformed too.
  static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  // The bytes C0 80 decode to 0, below the minimum of 0x80 for two bytes, and are refused here.
  if (ch < kMinimum[len] || (ch >= 0xD800 && ch <= 0xDFFF) || ch > 0x10FFFF) {
    in.remove_prefix(1);
    return 0xFFFD;
  }
  in.remove_prefix(static_cast<std::size_t>(len));
  return ch;
}

std::string cp850_to_utf8(std::string_view cp850) {
  std::string out;
  out.reserve(cp850.size() * 2);
  for (char c : cp850) append_utf8(out, cp850_to_unicode(static_cast<unsigned char>(c)));
  return out;
}

std::string cp850_lines_to_utf8(std::string_view cp850) {
  std::string out;
  out.reserve(cp850.size() * 2);
  for (char c : cp850) {
    if (c == '\n')
      out.push_back('\n');
    else
      append_utf8(out, cp850_to_unicode(static_cast<unsigned char>(c)));
  }
  return out;
}

std::string utf8_to_cp850(std::string_view utf8, unsigned char replacement) {
  std::string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    auto b = unicode_to_cp850(next_utf8(utf8));
    // A malformed sequence can give several replacements, one for each byte the decoder drops.
    out.push_back(static_cast<char>(b ? *b : replacement));
  }
  return out;
}

std::optional<std::string> utf8_to_cp850_strict(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    char32_t ch = next_utf8(utf8);
    // A genuine U+FFFD in the text cannot be told from a decoding error, so it gives nothing too.
    auto b = ch == 0xFFFD ? std::nullopt : unicode_to_cp850(ch);
    if (!b) return std::nullopt;
    out.push_back(static_cast<char>(*b));
  }
  return out;
}

}  // namespace text
