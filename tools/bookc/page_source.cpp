#include "page_source.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "os/names.hpp"
#include "source_parser.hpp"
#include "text/cp850.hpp"

namespace bookc {
namespace {

constexpr std::size_t kWidth = records::line_width;

bool is_link_flag(unsigned char b) {
  return b == 3 || b == 4 || b == 21;
}

// What the source's text turns back into, byte by byte: a byte written as its character gives
// that byte again unless the character stands for another byte, or the byte ends a line or
// flags a link. Worked out once for all 256 bytes.
class Characters {
 public:
  Characters() {
    for (int b = 0; b < 256; ++b) {
      auto byte = static_cast<unsigned char>(b);
      char32_t ch = text::cp850_to_unicode(byte);
      std::optional<unsigned char> back = text::unicode_to_cp850(ch);
      written_[byte] =
          b != 1 && !is_link_flag(byte) && b != '\n' && b != '\r' && back && *back == byte;
      text::append_utf8(utf8_[byte], ch);
    }
  }
  bool has_character(unsigned char b) const { return written_[b]; }
  const std::string& utf8(unsigned char b) const { return utf8_[b]; }

 private:
  std::array<bool, 256> written_{};
  std::array<std::string, 256> utf8_;
};

const Characters& characters() {
  static const Characters table;
  return table;
}

bool is_digit(unsigned char c) {
  return c >= '0' && c <= '9';
}

bool is_blank(std::string_view line) {
  return line.find_first_not_of(' ') == std::string_view::npos;
}

std::string_view trim_end(std::string_view line) {
  std::size_t end = line.find_last_not_of(' ');
  return line.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

// The link that starts at line[at] (character 21, 3 or 4) in its source form, and its stored
// length; nothing when the stored bytes are no form the compiler makes.
std::optional<std::pair<std::string, std::size_t>> link_form(std::string_view line,
                                                             std::size_t at) {
  const auto flag = static_cast<unsigned char>(line[at]);
  std::size_t close = line.find(']', at + 1);
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view inside = line.substr(at + 1, close - at - 1);
  std::size_t stored = close - at + 1;
  // A name the compiler takes as written: not empty, no blank at its ends, no "}", only
  // characters.
  auto name_form = [](std::string_view name, std::string& out) {
    if (name.empty() || name.front() == ' ' || name.back() == ' ' ||
        name.find('}') != std::string_view::npos)
      return false;
    std::string utf8;
    if (!plain_text(name, utf8)) return false;
    out += utf8;
    return true;
  };
  std::string form = "{";
  if (flag == 21) {
    form += ">";
    if (!name_form(inside, form)) return std::nullopt;
  } else if (flag == 3) {
    if (inside.empty() || inside.size() > 6 ||
        !std::all_of(inside.begin(), inside.end(), [](char c) { return is_digit(c); }))
      return std::nullopt;
    long number = std::stol(std::string(inside));
    if (number < 1 || number > 100000) return std::nullopt;
    form += "#" + std::string(inside);
  } else {
    if (inside.empty()) return std::nullopt;
    char type = inside.front();
    std::string_view name = inside.substr(1);
    if (type != 'F' && type != 'P' && type != 'V') return std::nullopt;
    if (type != 'V' && (name.find(' ') != std::string_view::npos || !os::is_dos_name(inside)))
      return std::nullopt;
    form += std::string(1, type) + ":";
    if (!name_form(name, form)) return std::nullopt;
  }
  form += "}";
  return std::make_pair(form, stored);
}

// Printable ASCII but the brace: the same byte in the source.
bool is_plain(unsigned char b) {
  return b >= 0x20 && b < 0x7F && b != '{';
}

bool has_link_flag(std::string_view line) {
  return std::any_of(line.begin(), line.end(),
                     [](char c) { return is_link_flag(static_cast<unsigned char>(c)); });
}

// The list items of the filling: after the indentation "- ", "* ", "1. " or "1) " (up to three
// digits), read on the line as its source gives it, without trailing blanks.
bool is_list_item(std::string_view line) {
  std::size_t indent = line.find_first_not_of(' ');
  if (indent == std::string_view::npos) return false;
  std::string_view s = line.substr(indent);
  if (s.size() >= 2 && (s[0] == '-' || s[0] == '*') && s[1] == ' ') return true;
  std::size_t n = 0;
  while (n < s.size() && n < 3 && is_digit(static_cast<unsigned char>(s[n]))) ++n;
  return n > 0 && n + 1 < s.size() && (s[n] == '.' || s[n] == ')') && s[n + 1] == ' ';
}

}  // namespace

PageLines page_lines(records::PageRecordBytes page) {
  records::PageText text = records::page_text(page);
  PageLines lines;
  for (std::size_t k = 0; k < lines.size(); ++k)
    lines[k] = std::string_view(reinterpret_cast<const char*>(text.data()) + k * kWidth, kWidth);
  return lines;
}

std::size_t content_lines(const PageLines& lines) {
  std::size_t n = lines.size();
  while (n > 0 && is_blank(lines[n - 1])) --n;
  return n;
}

bool plain_text(std::string_view cp850, std::string& out) {
  const Characters& table = characters();
  out.clear();
  for (char c : cp850) {
    auto b = static_cast<unsigned char>(c);
    if (!table.has_character(b)) return false;
    out += table.utf8(b);
  }
  return true;
}

void append_source_line(std::string& out, std::string_view line) {
  const Characters& table = characters();
  line = trim_end(line);
  if (!line.empty() && line.front() == '@') out += '@';
  for (std::size_t i = 0; i < line.size();) {
    auto b = static_cast<unsigned char>(line[i]);
    if (is_plain(b)) {
      // Runs of plain ASCII go over in one piece.
      std::size_t run = i + 1;
      while (run < line.size() && is_plain(static_cast<unsigned char>(line[run]))) ++run;
      out.append(line.substr(i, run - i));
      i = run;
      continue;
    }
    if (b == '{') {
      out += "{{";
    } else if (b == 1) {
      out += "{!}";
    } else if (is_link_flag(b)) {
      if (auto link = link_form(line, i)) {
        out += link->first;
        i += link->second;
        continue;
      }
      out += "{&" + std::to_string(b) + "}";
    } else if (table.has_character(b)) {
      out += table.utf8(b);
    } else {
      out += "{&" + std::to_string(b) + "}";
    }
    ++i;
  }
}

bool could_be_prose(const PageLines& lines, std::size_t n) {
  if (n == 0) return false;
  std::string_view line = trim_end(lines[0]);
  if (line.empty()) return false;
  for (std::size_t k = 0; k + 1 < n; ++k) {
    std::string_view next = trim_end(lines[k + 1]);
    if (line.empty()) {
      if (next.empty()) return false;
    } else if (!next.empty() && !is_list_item(next)) {
      // The filling would have put the next line's first word here if it had fitted. A word
      // with a link may hold blanks (link names do): it is left to the probe.
      std::size_t word_at = next.find_first_not_of(' ');
      std::string_view word = next.substr(word_at, next.find(' ', word_at) - word_at);
      if (!has_link_flag(word) && line.size() + 1 + word.size() <= kWidth) return false;
    }
    line = next;
  }
  return true;
}

void append_paragraphs(std::string& out, const PageLines& lines, std::size_t n,
                       std::span<const LineDirective> before) {
  for (std::size_t k = 0; k < n; ++k) {
    for (; !before.empty() && before.front().line <= static_cast<int>(k) + 1;
         before = before.subspan(1))
      out += before.front().text;
    if (!is_blank(lines[k])) append_source_line(out, lines[k]);
    out += '\n';
  }
}

bool fits_paragraphs(const PageLines& lines, std::size_t n, std::span<const LineDirective> before) {
  return std::all_of(before.begin(), before.end(), [&](const LineDirective& d) {
    return d.line >= 1 && static_cast<std::size_t>(d.line) <= n &&
           !is_blank(lines[static_cast<std::size_t>(d.line - 1)]);
  });
}

void append_verbatim(std::string& out, const PageLines& lines, std::size_t n,
                     std::span<const LineDirective> before) {
  // A blank page still needs a line to be a page; a directive's line is written, blank or not.
  if (!before.empty()) n = std::max<std::size_t>(n, static_cast<std::size_t>(before.back().line));
  bool open = false;
  for (std::size_t k = 0; k < std::max<std::size_t>(n, 1); ++k) {
    if (!before.empty() && before.front().line <= static_cast<int>(k) + 1) {
      if (open) out += "@end\n";
      open = false;
      for (; !before.empty() && before.front().line <= static_cast<int>(k) + 1;
           before = before.subspan(1))
        out += before.front().text;
    }
    if (!open) out += "@verbatim\n";
    open = true;
    append_source_line(out, lines[k]);
    out += '\n';
  }
  out += "@end\n";
}

void append_block(std::string& out, std::string_view head, const PageLines& lines, std::size_t n,
                  bool verbatim) {
  out += head;
  out += verbatim ? " verbatim\n" : "\n";
  for (std::size_t k = 0; k < n; ++k) {
    if (verbatim || !is_blank(lines[k])) append_source_line(out, lines[k]);
    out += '\n';
  }
  out += "@end\n";
}

}  // namespace bookc
