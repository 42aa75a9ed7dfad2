#pragma once
// The book source: a UTF-8 text file of paragraphs and "@" directives (SOURCE-FORMAT.md). The
// parser lays the text out in pages of 18 lines of 60 code page 850 characters as it reads and
// hands each page on as soon as it is complete, so a large source is handled in one pass in the
// memory of a few pages; it reports every problem as "file:line: message".
#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chart_blocks.hpp"
#include "figure_blocks.hpp"
#include "records/book_records.hpp"
#include "stored_fields.hpp"

namespace bookc {

struct Diagnostic {
  std::string file;
  int line = 0;  // 0: not tied to a line
  std::string message;
  std::string text() const;  // "file:line: message"
};

class Diagnostics {
 public:
  static constexpr std::size_t kept = 50;

  void error(std::string file, int line, std::string message);
  void clear() {
    list_.clear();
    count_ = 0;
  }
  bool has_errors() const { return count_ > 0; }
  std::size_t count() const { return count_; }
  // The first `kept` errors, in the order found.
  const std::vector<Diagnostic>& list() const { return list_; }
  // All kept messages one per line, with a last line telling how many more were found.
  std::vector<std::string> lines() const;

 private:
  std::vector<Diagnostic> list_;
  std::size_t count_ = 0;
};

struct ParseOptions {
  bool replace_unknown = false;  // put "?" for characters outside code page 850
};

// A link target: a numbered one (index.hyp record `number`) or a named one (a hyperflag).
struct SourceTarget {
  std::string name;         // code page 850, as written; empty for a numbered target
  std::int32_t number = 0;  // above 0 for a numbered target
  int source_line = 0;
  std::int32_t chapter = 0;  // chapter-list position, from 0
  std::int32_t page = 0;     // page index within the chapter, from 0
  int line = 0;              // 1 to 18
};

struct SourceComment {
  int source_line = 0;
  float number = 1;
  std::int32_t chapter = 0;
  std::int32_t page = 0;
  std::vector<std::string> lines;
};

// A page's footnote: at most two lines of 60 code page 850 characters and its stamp (the
// reader's saved footnotes carry 1).
struct SourceFootnote {
  int source_line = 0;
  SingleBytes stamp = single_bytes(1);
  std::int32_t chapter = 0;
  std::int32_t page = 0;
  std::vector<std::string> lines;
};

struct SourceChapter {
  std::string code;         // two characters; empty for a numbered chapter
  std::int32_t number = 0;  // for a numbered chapter, from 1
  std::string title;        // code page 850
  std::int32_t page_count = 0;
  ChapterFields fields;  // @chaptertag, @chapterbytes
};

struct BookSource {
  std::string file_name;  // upper case: DATA.xxx or READxxxx.EXE
  std::string title;      // code page 850
  std::string title_line;
  std::string leading_bytes;  // from @stub
  bool footnotes = false;
  bool comment_file = false;         // @comments
  std::string stored_chapter_codes;  // @chaptercodes; empty: in the order of the chapters
  std::string reserved_text;         // @reserved
  std::vector<SourceChapter> chapters;
  std::vector<SourceTarget> targets;
  std::vector<SourceComment> comments;
  std::vector<SourceFigure> figures;  // @figure blocks
  std::vector<SourceChart> charts;    // @chart blocks
  std::vector<SourceFootnote> page_footnotes;

  // The codes as the trailer stores them.
  std::string chapter_codes() const;
  std::int32_t total_pages() const;
};

// Where the pages of a source go, in the order of the book: a chapter begins, its pages follow.
// A page is handed on once it is complete (the next page or chapter has begun, or the source
// ended), with its tag and number set.
class PageSink {
 public:
  virtual ~PageSink() = default;
  // `book` holds all the header directives (they come before the first chapter) and the
  // chapters so far, `chapter` being the last of them.
  virtual void begin_chapter(const BookSource& book, const SourceChapter& chapter) = 0;
  virtual void add_page(const records::PageBuffer& page) = 0;
};

// A sink that keeps nothing: for a parse that only checks a source.
class DiscardPages : public PageSink {
 public:
  void begin_chapter(const BookSource&, const SourceChapter&) override {}
  void add_page(const records::PageBuffer&) override {}
};

class Parser;

// A source parsed line by line, for a caller that makes the source as it goes.
class SourceParser {
 public:
  // `file_label` names the source in messages; `base_dir` is where @stub files are looked for.
  SourceParser(std::string file_label, std::filesystem::path base_dir, const ParseOptions& options,
               Diagnostics& diagnostics, PageSink& pages);
  ~SourceParser();
  SourceParser(const SourceParser&) = delete;
  SourceParser& operator=(const SourceParser&) = delete;

  // The next line, without its line end.
  void line(std::string_view raw);
  // A line that messages give as line `number`: for a caller that hands on only some lines of
  // its source.
  void line(std::string_view raw, int number);
  // Ends the source: the last page goes to the sink; gives the book without its pages.
  BookSource finish();

 private:
  std::unique_ptr<Parser> parser_;
  int number_ = 0;
};

// What the source of one page compiled to: the page and what the page's source binds to it.
struct ProbedPage {
  records::PageBuffer page{};
  std::vector<SourceTarget> targets;  // chapter and page 0
  std::vector<SourceComment> comments;
  std::vector<SourceFootnote> footnotes;
};

// Compiles the sources of pages one after the other, each as the first page of a chapter of
// its own, as "bookc --source" tries and checks the source of each page it makes; the parser and
// its buffers are made once for all the pages. Messages name the source "source".
class PageProbe {
 public:
  PageProbe();
  ~PageProbe();
  PageProbe(const PageProbe&) = delete;
  PageProbe& operator=(const PageProbe&) = delete;

  // The header directives that set what every page holds (@pagenumber, @pagechart,
  // @pagebytes), lines each ended by "\n": given before the first compile, or never.
  void page_defaults(std::string_view header_lines);

  // Compiles `text` (lines each ended by "\n", the first of them line `first_line` of the
  // source; no directives but those a page's source holds: @tag, @page, @verbatim, @end,
  // @target, @comment, @footnote and the page directives): true when it gives one page without
  // an error, that page in `page`.
  bool compile(std::string_view text, int first_line, records::PageBuffer& page);
  // The same for the page at `position` in the book (from 1), with what it binds.
  bool compile(std::string_view text, int first_line, std::int64_t position, ProbedPage& out);
  // The errors of the last compile.
  const Diagnostics& diagnostics() const { return *diagnostics_; }

 private:
  class Pages;
  void start();
  std::unique_ptr<Diagnostics> diagnostics_;
  std::unique_ptr<Pages> pages_;
  std::unique_ptr<Parser> parser_;
  bool started_ = false;
};

// The most bytes an @stub file may have (64 MB): a program part, not a book of its own.
inline constexpr std::size_t max_stub_bytes = std::size_t{64} * 1024 * 1024;

// A comment number as written after @comment: a decimal number (7, -2, 2.5, 1.5E3) that a
// single holds: finite, at most FLT_MAX in size, and not 0 once stored. Gives false, with the
// reason, for anything else (nan, inf, 1e300, 1e-50, 0x10, 0).
bool parse_comment_number(std::string_view text, float& number, std::string& problem);

// Parses a source, its pages going to `pages`. `file_label` names the source in messages;
// `base_dir` is where @stub files are looked for.
BookSource parse_source(std::istream& in, const std::string& file_label,
                        const std::filesystem::path& base_dir, const ParseOptions& options,
                        Diagnostics& diagnostics, PageSink& pages);
BookSource parse_source_file(const std::filesystem::path& path, const ParseOptions& options,
                             Diagnostics& diagnostics, PageSink& pages);

// Whether `name` (upper case) is a name a book file can have: DATA.xxx or READxxxx.EXE, a valid
// short name, and not READER.EXE (the reader's own program).
bool is_book_file_name(std::string_view name);

// Converts UTF-8 text to code page 850 for text files beside the books (figures, information
// files): tabs become blanks to the next multiple of 8. Gives false after reporting a problem.
bool convert_text_line(std::string_view utf8, const std::string& file_label, int line,
                       bool replace_unknown, std::string& out, Diagnostics& diagnostics);

}  // namespace bookc
