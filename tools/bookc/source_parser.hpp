#pragma once
// The book source: a UTF-8 text file of paragraphs and "@" directives (SOURCE-FORMAT.md). The
// parser lays the text out in pages of 18 lines of 60 code page 850 characters as it reads, so
// a large source is handled in one pass, and reports every problem as "file:line: message".
#include <cstdint>
#include <filesystem>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "records/book_records.hpp"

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

struct SourceChapter {
  std::string code;         // two characters; empty for a numbered chapter
  std::int32_t number = 0;  // for a numbered chapter, from 1
  std::string title;        // code page 850
  std::vector<records::PageBuffer> pages;
};

struct BookSource {
  std::string file_name;  // upper case: DATA.xxx or READxxxx.EXE
  std::string title;      // code page 850
  std::string title_line;
  std::string leading_bytes;  // from @stub
  bool footnotes = false;
  std::vector<SourceChapter> chapters;
  std::vector<SourceTarget> targets;
  std::vector<SourceComment> comments;

  std::string chapter_codes() const;
  std::int32_t total_pages() const;
};

// The most bytes an @stub file may have (64 MB): a program part, not a book of its own.
inline constexpr std::size_t max_stub_bytes = std::size_t{64} * 1024 * 1024;

// A comment number as written after @comment: a decimal number (7, -2, 2.5, 1.5E3) that a
// single holds: finite, at most FLT_MAX in size, and not 0 once stored. Gives false, with the
// reason, for anything else (nan, inf, 1e300, 1e-50, 0x10, 0).
bool parse_comment_number(std::string_view text, float& number, std::string& problem);

// Parses a source. `file_label` names the source in messages; `base_dir` is where @stub files
// are looked for.
BookSource parse_source(std::istream& in, const std::string& file_label,
                        const std::filesystem::path& base_dir, const ParseOptions& options,
                        Diagnostics& diagnostics);
BookSource parse_source_file(const std::filesystem::path& path, const ParseOptions& options,
                             Diagnostics& diagnostics);

// Whether `name` (upper case) is a name a book file can have: DATA.xxx or READxxxx.EXE, a valid
// short name, and not READER.EXE (the reader's own program).
bool is_book_file_name(std::string_view name);

// Converts UTF-8 text to code page 850 for text files beside the books (figures, information
// files): tabs become blanks to the next multiple of 8. Gives false after reporting a problem.
bool convert_text_line(std::string_view utf8, const std::string& file_label, int line,
                       bool replace_unknown, std::string& out, Diagnostics& diagnostics);

}  // namespace bookc
