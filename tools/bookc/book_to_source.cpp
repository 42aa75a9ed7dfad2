#include "book_to_source.hpp"

#include <algorithm>
#include <set>
#include <sstream>
#include <string_view>

#include "os/failure.hpp"
#include "os/names.hpp"
#include "records/book_records.hpp"
#include "records/chapter_walk.hpp"
#include "source_parser.hpp"
#include "text/cp850.hpp"

namespace bookc {
namespace {

using Lines = std::vector<std::string>;  // the 18 stored lines of a page

constexpr std::size_t kWidth = records::line_width;

// What the source's text turns back into: a byte written as its character gives that byte
// again unless the character stands for another byte, or the byte ends a line or flags a link.
bool has_character(unsigned char b) {
  if (b == 1 || b == 3 || b == 4 || b == 21 || b == '\n' || b == '\r') return false;
  std::optional<unsigned char> back = text::unicode_to_cp850(text::cp850_to_unicode(b));
  return back && *back == b;
}

void append_character(std::string& out, unsigned char b) {
  text::append_utf8(out, text::cp850_to_unicode(b));
}

std::string trim_blanks(std::string_view s) {
  return std::string(records::trim_blanks(s));
}

// Text of a directive's argument (a title, a code): characters only, no link forms there.
bool plain_text(std::string_view cp850, std::string& out) {
  out.clear();
  for (char c : cp850) {
    auto b = static_cast<unsigned char>(c);
    if (!has_character(b)) return false;
    append_character(out, b);
  }
  return true;
}

bool is_digit(unsigned char c) {
  return c >= '0' && c <= '9';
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

// One stored line as a source line: braces doubled, flags as their forms, characters no form
// holds as {&code}, a leading "@" doubled, trailing blanks dropped.
std::string source_line(std::string_view line) {
  std::size_t end = line.find_last_not_of(' ');
  line = line.substr(0, end == std::string_view::npos ? 0 : end + 1);
  std::string out;
  if (!line.empty() && line.front() == '@') out += '@';
  for (std::size_t i = 0; i < line.size();) {
    auto b = static_cast<unsigned char>(line[i]);
    if (b == '{') {
      out += "{{";
    } else if (b == 1) {
      out += "{!}";
    } else if (b == 3 || b == 4 || b == 21) {
      if (auto link = link_form(line, i)) {
        out += link->first;
        i += link->second;
        continue;
      }
      out += "{&" + std::to_string(b) + "}";
    } else if (has_character(b)) {
      append_character(out, b);
    } else {
      out += "{&" + std::to_string(b) + "}";
    }
    ++i;
  }
  return out;
}

Lines stored_lines(const records::PageBuffer& page) {
  records::ConstPageRecord record(page);
  Lines lines;
  for (int k = 1; k <= records::lines_per_page; ++k) lines.emplace_back(record.line(k));
  return lines;
}

bool is_blank(std::string_view line) {
  return line.find_first_not_of(' ') == std::string_view::npos;
}

// The lines up to the last that is not blank.
std::size_t content_lines(const Lines& lines) {
  std::size_t n = lines.size();
  while (n > 0 && is_blank(lines[n - 1])) --n;
  return n;
}

const std::string kProbeHead = "@book DATA.TMP\n@title Probe\n@chapter 1 Probe\n";

BookSource parse_text(const std::string& text, Diagnostics& diagnostics) {
  std::istringstream in(text);
  return parse_source(in, "source", ".", ParseOptions{}, diagnostics);
}

// The page as paragraphs when the compiler's filling gives exactly its lines back.
std::optional<std::string> as_paragraphs(const Lines& lines, std::size_t n) {
  std::string text;
  for (std::size_t k = 0; k < n; ++k)
    text += (is_blank(lines[k]) ? std::string() : source_line(lines[k])) + "\n";
  Diagnostics diagnostics;
  BookSource probe = parse_text(kProbeHead + text, diagnostics);
  if (diagnostics.has_errors() || probe.chapters.size() != 1 ||
      probe.chapters[0].pages.size() != 1 || stored_lines(probe.chapters[0].pages[0]) != lines)
    return std::nullopt;
  return text;
}

std::string as_verbatim(const Lines& lines, std::size_t n) {
  std::string text = "@verbatim\n";
  // A blank page still needs a line to be a page.
  for (std::size_t k = 0; k < std::max<std::size_t>(n, 1); ++k)
    text += source_line(lines[k]) + "\n";
  return text + "@end\n";
}

struct ReadBook {
  std::string file_name, title, title_line;
  std::vector<std::string> labels;  // the chapter list
  std::vector<std::string> titles;
  std::vector<std::vector<records::PageBuffer>> pages;
};

ReadBook read_book(const std::filesystem::path& path) {
  ReadBook book;
  records::BookFile file(path);
  records::DirectoryBuffer buffer{};
  file.read_trailer(buffer);
  records::ConstTrailerRecord trailer(buffer);
  book.file_name = trailer.file_name();
  book.title = trailer.book_title();
  book.title_line = trailer.title_line();
  records::DirectoryBuffer record{};
  records::ChapterWalk chapters(file, trailer, record, records::ChapterWalk::BeforeFile::failure);
  book.labels = records::chapter_list_labels(trailer.chapter_codes(), chapters.chapter_count());
  while (chapters.next()) {
    const records::ConstChapterRecord chapter = chapters.chapter();
    book.titles.emplace_back(chapter.chapter_title());
    auto& pages = book.pages.emplace_back();
    const std::int32_t page_count = chapters.page_count();
    for (std::int32_t i = 1; i <= page_count; ++i) {
      std::int64_t m = static_cast<std::int64_t>(chapter.first_page_before()) + i;
      if (m < 1) throw os::Failure(63);
      file.read_page_record(m, pages.emplace_back());
    }
  }
  return book;
}

ReadBook read_source(const BookSource& source) {
  ReadBook book;
  book.file_name = source.file_name;
  book.title = source.title;
  book.title_line = source.title_line;
  std::string codes = source.chapter_codes();
  book.labels =
      records::chapter_list_labels(codes, static_cast<std::int32_t>(source.chapters.size()));
  for (const SourceChapter& chapter : source.chapters) {
    book.titles.push_back(chapter.title);
    book.pages.push_back(chapter.pages);
  }
  return book;
}

// Where the two books differ, in words; empty when they agree in all that the round trip keeps.
std::string difference(const ReadBook& a, const ReadBook& b) {
  if (a.file_name != b.file_name) return "the file name";
  if (a.title != b.title) return "the title";
  if (a.title_line != b.title_line) return "the title line";
  if (a.labels != b.labels) return "the chapter list";
  for (std::size_t c = 0; c < a.titles.size(); ++c) {
    std::string chapter = "chapter " + a.labels[c];
    if (a.titles[c] != trim_blanks(b.titles[c])) return "the title of " + chapter;
    if (a.pages[c].size() != b.pages[c].size()) return "the page count of " + chapter;
    for (std::size_t p = 0; p < a.pages[c].size(); ++p)
      if (stored_lines(a.pages[c][p]) != stored_lines(b.pages[c][p]))
        return "page " + std::to_string(p + 1) + " of " + chapter;
  }
  return {};
}

}  // namespace

BookToSource book_to_source(const std::filesystem::path& path) {
  BookToSource result;
  const std::string shown = path.string();
  auto fail = [&](const std::string& why) {
    result.errors.push_back(shown + ": " + why);
    return result;
  };
  ReadBook book;
  try {
    records::BookCheck check = records::check_book(path.parent_path(), path.filename().string());
    if (!check.is_book())
      return fail("not a book: " + text::cp850_to_utf8(records::describe(check)));
    book = read_book(path);
  } catch (const os::Failure& failure) {
    return fail("cannot read: " + failure.message());
  }

  std::string& out = result.source;
  std::string text;
  if (!is_book_file_name(book.file_name))
    return fail("the name " + book.file_name + " is not DATA.xxx or READxxxx.EXE");
  out += "@book " + book.file_name + "\n";
  if (book.title.empty() || !plain_text(book.title, text))
    return fail("the book title cannot be written in a source");
  out += "@title " + text + "\n";
  if (!plain_text(book.title_line, text))
    return fail("the title line cannot be written in a source");
  out += "@titleline " + text + "\n";

  if (book.labels.size() != book.titles.size())
    return fail("the chapter codes do not fit the number of chapters");
  // Chapters in the order of the chapter list, which is the order of their records.
  std::set<std::string> codes;
  std::int32_t number = 0;
  for (std::size_t c = 0; c < book.labels.size(); ++c) {
    std::string label = book.labels[c];
    const bool numbered = std::all_of(label.begin(), label.end(), [](char ch) {
      return is_digit(static_cast<unsigned char>(ch));
    });
    std::string key;
    if (numbered) {
      key = std::to_string(++number);
    } else {
      std::string code = label == "APP" ? "AP" : label;
      if (code.size() != 2 || !plain_text(code, key) ||
          key.find_first_of(" \t") != std::string::npos ||
          std::all_of(code.begin(), code.end(),
                      [](char ch) { return is_digit(static_cast<unsigned char>(ch)); }) ||
          !codes.insert(code).second)
        return fail("the chapter code \"" + text::cp850_to_utf8(code) +
                    "\" cannot be written in a source");
    }
    if (!plain_text(book.titles[c], text))
      return fail("the title of chapter " + label + " cannot be written in a source");
    out += "\n@chapter " + key + (text.empty() ? "" : " " + text) + "\n";
    const auto& pages = book.pages[c];
    if (pages.empty()) out += "@empty\n";
    for (std::size_t p = 0; p < pages.size(); ++p) {
      ++result.pages;
      if (p > 0) out += "\n";
      std::string tag = trim_blanks(records::ConstPageRecord(pages[p]).page_tag());
      if (!tag.empty() && plain_text(tag, text)) out += "@tag " + text + "\n";
      Lines lines = stored_lines(pages[p]);
      std::size_t n = content_lines(lines);
      if (auto prose = n > 0 ? as_paragraphs(lines, n) : std::nullopt) {
        out += *prose;
      } else {
        out += as_verbatim(lines, n);
        ++result.verbatim_pages;
      }
      // A page that ends early ends by a page break; a full one by itself.
      if (n < lines.size() && p + 1 < pages.size()) out += "@page\n";
    }
  }

  // The source is compiled once more and must give the book back.
  Diagnostics diagnostics;
  BookSource again = parse_text(out, diagnostics);
  if (diagnostics.has_errors()) {
    for (const std::string& line : diagnostics.lines())
      result.errors.push_back(shown + ": the source made: " + line);
    return result;
  }
  if (std::string where = difference(book, read_source(again)); !where.empty())
    return fail("the source made would change " + where);
  result.ok = true;
  return result;
}

}  // namespace bookc
