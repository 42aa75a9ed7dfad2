#include "book_to_source.hpp"

#include <algorithm>
#include <optional>
#include <set>
#include <string_view>

#include "companions_to_source.hpp"
#include "os/failure.hpp"
#include "page_source.hpp"
#include "records/book_records.hpp"
#include "records/chapter_walk.hpp"
#include "records/page_scanner.hpp"
#include "source_parser.hpp"
#include "text/cp850.hpp"

namespace bookc {
namespace {

bool is_digit(unsigned char c) {
  return c >= '0' && c <= '9';
}

bool all_digits(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return is_digit(static_cast<unsigned char>(c)); });
}

// The book as its trailer and chapter records give it.
struct BookHead {
  std::string file_name, title, title_line;
  std::vector<std::string> labels;  // the chapter list
};

// What the source says outside its pages (the header, the chapter lines, @empty), compiled
// again: it must give the book's file name, title, title line, chapter list and chapter titles.
class Skeleton {
 public:
  Skeleton() : parser_("source", ".", ParseOptions{}, diagnostics_, no_pages_) {}

  // Lines ended by "\n", `first_line` the number of the first in the source.
  void follow(std::string_view text, int first_line) {
    for (int number = first_line; !text.empty(); ++number) {
      std::size_t end = text.find('\n');
      parser_.line(text.substr(0, end), number);
      text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
  }

  // What differs, in words; nothing when the book comes back.
  std::vector<std::string> finish(const BookHead& book, const std::vector<std::string>& titles) {
    BookSource again = parser_.finish();
    if (diagnostics_.has_errors()) return made_errors(diagnostics_);
    auto count = static_cast<std::int32_t>(again.chapters.size());
    std::string where;
    if (book.file_name != again.file_name)
      where = "the file name";
    else if (book.title != again.title)
      where = "the title";
    else if (book.title_line != again.title_line)
      where = "the title line";
    else if (book.labels != records::chapter_list_labels(again.chapter_codes(), count))
      where = "the chapter list";
    for (std::size_t c = 0; where.empty() && c < titles.size() && c < again.chapters.size(); ++c)
      if (titles[c] != records::trim_blanks(again.chapters[c].title))
        where = "the title of chapter " + book.labels[c];
    if (where.empty()) return {};
    return {"the source made would change " + where};
  }

  static std::vector<std::string> made_errors(const Diagnostics& diagnostics) {
    std::vector<std::string> errors;
    for (const std::string& line : diagnostics.lines())
      errors.push_back("the source made: " + line);
    return errors;
  }

 private:
  Diagnostics diagnostics_;
  DiscardPages no_pages_;
  SourceParser parser_;
};

// The key of a chapter line for the chapter's label: its number in the chapter list's order,
// or its code; empty when the code cannot be written (or is given twice).
std::string chapter_key(const std::string& label, std::int32_t& number,
                        std::set<std::string>& codes) {
  if (all_digits(label)) return std::to_string(++number);
  std::string code = label == "APP" ? "AP" : label;
  std::string key;
  if (code.size() != 2 || !plain_text(code, key) || key.find_first_of(" \t") != std::string::npos ||
      all_digits(code) || !codes.insert(code).second)
    return {};
  return key;
}

// Makes the source and hands it on a page at a time. Each page's source is compiled on its own
// as it is made, as the first page of a chapter, and must give the page's lines back: prose
// where the filling gives them back, else a verbatim block. That checks the whole source,
// because every page's source begins where a fresh page begins: the one before it ended with
// @page (a page that ends early), with its 18th line (a full one) or with its chapter, and the
// blank line between the two is left out at the top of a page. What lies outside the pages is
// compiled by the skeleton.
class SourceMaker {
 public:
  SourceMaker(const std::function<void(std::string_view)>& write, BookToSource& result)
      : write_(write), result_(result) {}

  // Why no source could be made; nothing when it was.
  std::vector<std::string> make(const std::filesystem::path& path) {
    records::BookFile file(path);
    records::DirectoryBuffer buffer{};
    file.read_trailer(buffer);
    records::ConstTrailerRecord trailer(buffer);
    head_.file_name = trailer.file_name();
    head_.title = trailer.book_title();
    head_.title_line = trailer.title_line();
    records::DirectoryBuffer record{};
    records::ChapterWalk chapters(file, trailer, record, records::ChapterWalk::BeforeFile::failure);
    head_.labels = records::chapter_list_labels(trailer.chapter_codes(), chapters.chapter_count());
    if (auto problem = header()) return {*problem};
    if (head_.labels.size() != static_cast<std::size_t>(chapters.chapter_count()))
      return {"the chapter codes do not fit the number of chapters"};

    records::PageScanner pages(path);
    std::set<std::string> codes;
    std::int32_t number = 0;
    std::string text;
    std::vector<std::string> titles;
    while (chapters.next()) {
      const std::string& label = head_.labels[static_cast<std::size_t>(chapters.position() - 1)];
      std::string key = chapter_key(label, number, codes);
      if (key.empty())
        return {"the chapter code \"" + text::cp850_to_utf8(label == "APP" ? "AP" : label) +
                "\" cannot be written in a source"};
      const records::ConstChapterRecord chapter = chapters.chapter();
      titles.emplace_back(chapter.chapter_title());
      if (!plain_text(titles.back(), text))
        return {"the title of chapter " + label + " cannot be written in a source"};
      out_ = "\n@chapter " + key + (text.empty() ? "" : " " + text) + "\n";
      const std::int32_t page_count = chapters.page_count();
      if (page_count == 0) out_ += "@empty\n";
      emit_skeleton();
      std::int64_t first = static_cast<std::int64_t>(chapter.first_page_before()) + 1;
      pages.start(first, first + page_count - 1);
      for (std::int32_t p = 0; pages.next(); ++p)
        if (auto problems = page(pages.page(), p, page_count, label); !problems.empty())
          return problems;
    }
    // The figures and charts the links reach, after the last chapter.
    out_ = linked_.blocks(path.parent_path(), head_.file_name, result_.notes);
    emit_skeleton();
    return skeleton_.finish(head_, titles);
  }

 private:
  std::optional<std::string> header() {
    std::string text;
    if (!is_book_file_name(head_.file_name))
      return "the name " + head_.file_name + " is not DATA.xxx or READxxxx.EXE";
    out_ = "@book " + head_.file_name + "\n";
    if (head_.title.empty() || !plain_text(head_.title, text))
      return "the book title cannot be written in a source";
    out_ += "@title " + text + "\n";
    if (!plain_text(head_.title_line, text)) return "the title line cannot be written in a source";
    out_ += "@titleline " + text + "\n";
    emit_skeleton();
    return std::nullopt;
  }

  // The source of page p (from 0) of a chapter of page_count pages, checked.
  std::vector<std::string> page(records::PageRecordBytes bytes, std::int32_t p,
                                std::int32_t page_count, const std::string& label) {
    ++result_.pages;
    linked_.add_page(bytes);
    std::string head = p > 0 ? "\n" : "";
    std::string tag(records::trim_blanks(records::ConstPageRecord(bytes).page_tag()));
    if (!tag.empty() && plain_text(tag, tag_)) head += "@tag " + tag_ + "\n";
    PageLines lines = page_lines(bytes);
    std::size_t n = content_lines(lines);
    // A page that ends early ends by a page break; a full one by itself.
    const char* tail = n < lines.size() && p + 1 < page_count ? "@page\n" : "";
    records::PageBuffer again;
    if (could_be_prose(lines, n)) {
      out_ = head;
      append_paragraphs(out_, lines, n);
      out_ += tail;
      if (probe_.compile(out_, line_, again) && page_lines(again) == lines) {
        emit();
        return {};
      }
    }
    ++result_.verbatim_pages;
    out_ = head;
    append_verbatim(out_, lines, n);
    out_ += tail;
    if (!probe_.compile(out_, line_, again)) return Skeleton::made_errors(probe_.diagnostics());
    if (page_lines(again) != lines)
      return {"the source made would change page " + std::to_string(p + 1) + " of chapter " +
              label};
    emit();
    return {};
  }

  void emit() {
    write_(out_);
    line_ += static_cast<int>(std::count(out_.begin(), out_.end(), '\n'));
  }

  void emit_skeleton() {
    skeleton_.follow(out_, line_);
    emit();
  }

  const std::function<void(std::string_view)>& write_;
  BookToSource& result_;
  BookHead head_;
  Skeleton skeleton_;
  PageProbe probe_;
  LinkedCompanions linked_;
  std::string out_;
  std::string tag_;
  int line_ = 1;  // the number of the source's next line
};

}  // namespace

BookToSource book_to_source(const std::filesystem::path& path,
                            const std::function<void(std::string_view)>& write) {
  BookToSource result;
  std::vector<std::string> problems;
  try {
    records::BookCheck check = records::check_book(path.parent_path(), path.filename().string());
    if (!check.is_book()) {
      problems.push_back("not a book: " + text::cp850_to_utf8(records::describe(check)));
    } else {
      SourceMaker maker(write, result);
      problems = maker.make(path);
    }
  } catch (const os::Failure& failure) {
    problems = {"cannot read: " + failure.message()};
  }
  for (const std::string& problem : problems)
    result.errors.push_back(path.string() + ": " + problem);
  result.ok = problems.empty();
  return result;
}

BookToSource book_to_source(const std::filesystem::path& path) {
  std::string source;
  BookToSource result =
      book_to_source(path, [&source](std::string_view piece) { source.append(piece); });
  if (result.ok) result.source = std::move(source);
  return result;
}

}  // namespace bookc
