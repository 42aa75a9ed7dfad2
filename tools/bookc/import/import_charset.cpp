#include "import_charset.hpp"

#include <array>
#include <optional>

#include "records/book_records.hpp"
#include "source_parser.hpp"
#include "text/cp850.hpp"

namespace bookc {

namespace {

constexpr char kReplacement = '?';

// Code page 850 bytes that a book line cannot hold as text: 0, the comment flag (1), the
// numbered and object link flags (3, 4), the line ends (10, 13) and the named link flag (21).
bool is_held_as_text(unsigned char cp) {
  return cp >= 0x20 ||
         (cp != 0 && cp != 1 && cp != 3 && cp != 4 && cp != 10 && cp != 13 && cp != 21);
}

// The code page 850 byte for a character of the imported text, "?" where there is none.
char to_cp850(char32_t ch) {
  if (ch < 0x20 || ch == 0x7F) return kReplacement;  // control characters
  std::optional<unsigned char> cp = text::unicode_to_cp850(ch);
  if (!cp || !is_held_as_text(*cp)) return kReplacement;
  return static_cast<char>(*cp);
}

// Latin-1 bytes are the first 256 characters of Unicode: one table for all of them.
const std::array<char, 256>& latin1_table() {
  static const std::array<char, 256> table = [] {
    std::array<char, 256> t{};
    for (int b = 0; b < 256; ++b)
      t[static_cast<std::size_t>(b)] = to_cp850(static_cast<char32_t>(b));
    return t;
  }();
  return table;
}

void append_tab(std::string& out, std::size_t line_start) {
  do out.push_back(' ');
  while ((out.size() - line_start) % 8 != 0);
}

}  // namespace

void append_cp850_line(std::string_view bytes, Encoding encoding, std::string& out,
                       std::size_t line_start) {
  const std::array<char, 256>& latin1 = latin1_table();
  while (!bytes.empty()) {
    auto b = static_cast<unsigned char>(bytes.front());
    if (b >= 0x20 && b < 0x7F) {
      // Runs of plain ASCII go over in one piece.
      std::size_t n = 1;
      while (n < bytes.size()) {
        auto c = static_cast<unsigned char>(bytes[n]);
        if (c < 0x20 || c >= 0x7F) break;
        ++n;
      }
      out.append(bytes.data(), n);
      bytes.remove_prefix(n);
      continue;
    }
    if (b == '\t') {
      bytes.remove_prefix(1);
      append_tab(out, line_start);
      continue;
    }
    if (encoding == Encoding::latin1 || b < 0x80) {
      bytes.remove_prefix(1);
      out.push_back(latin1[b]);
      continue;
    }
    char32_t ch = text::next_utf8(bytes);
    if (ch == 0xFEFF) continue;  // a byte order mark
    out.push_back(to_cp850(ch));
  }
}

void append_source_text(std::string_view cp850, bool escape_braces, std::string& out) {
  for (char c : cp850) {
    auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F) {
      out.push_back(c);
      if (c == '{' && escape_braces) out.push_back('{');
    } else {
      text::append_utf8(out, text::cp850_to_unicode(b));
    }
  }
}

std::string collapse_blanks(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  bool blank = false;
  for (char c : s) {
    if (c == ' ') {
      blank = !out.empty();
      continue;
    }
    if (blank) out.push_back(' ');
    blank = false;
    out.push_back(c);
  }
  return out;
}

std::string given_title(std::string_view utf8, Diagnostics& diagnostics) {
  std::string converted;
  append_cp850_line(utf8, Encoding::utf8, converted, 0);
  std::string title = collapse_blanks(converted);
  if (title.empty()) diagnostics.error("--title", 0, "the title is empty");
  if (title.size() > records::TrailerRecord::book_title_size)
    diagnostics.error("--title", 0,
                      "the title is " + std::to_string(title.size()) +
                          " characters long; a book title holds at most " +
                          std::to_string(records::TrailerRecord::book_title_size));
  return title;
}

}  // namespace bookc
