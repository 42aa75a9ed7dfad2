/*
 * Plain text becomes a book in two passes over the files. The first counts the chapters, since
 * compile_produced_source is given that number together with the callback that makes the source.
 * The callback runs the second pass: one TextChapters takes the files in order, splits them at
 * form feeds, turns each line into code page 850 and hands it to its LineSorter. The sorter calls
 * back into the same object, which passes the line with its number to SourceLines and so to the
 * parser.
 */
#include "text_import.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <fstream>
#include <optional>

#include "import_charset.hpp"
#include "import_lines.hpp"
#include "input_file.hpp"
#include "records/book_records.hpp"
#include "text/upper.hpp"

namespace bookc {

namespace {

constexpr char kFormFeed = '\f';

// The chapters a file gives: its parts between form feeds that hold text, at least one.
std::optional<std::int32_t> count_parts(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<char> buffer(std::size_t{1} << 16);
  std::int32_t parts = 0;
  bool text = false;
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    // The last read is short and ends the loop, but gcount still tells how much of the block it
    // filled, so the tail is scanned too.
    std::string_view block(buffer.data(), static_cast<std::size_t>(in.gcount()));
    for (char c : block) {
      if (c == kFormFeed) {
        // A part counts when it ends: "a\f\f b" adds 1 at the first feed, 0 at the second and 1
        // after the loop, 2 in all.
        parts += text ? 1 : 0;
        text = false;
      } else if (!text && c != ' ' && c != '\t' && c != '\r' && c != '\n') {
        text = true;
      }
    }
  }
  parts += text ? 1 : 0;
  // A file without text still makes one chapter, which read() names after the file.
  return std::max(parts, 1);
}

// The lines of one file, part after part, into chapters.
class TextChapters : public LineSorter::Sink {
 public:
  explicit TextChapters(SourceLines& out) : out_(out), sorter_(*this) {}

  // Reads a file; false after reporting a read error.
  bool read(const std::filesystem::path& path, Diagnostics& diagnostics) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      diagnostics.error(path.string(), 0, "cannot open the file");
      return false;
    }
    file_name_ = path.filename().string();
    chapters_in_file_ = 0;
    start_part();
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      std::string_view view = line;
      if (!view.empty() && view.back() == '\r') view.remove_suffix(1);
      if (number == 1 && view.substr(0, 3) == "\xEF\xBB\xBF") view.remove_prefix(3);
      // A form feed ends a part; what follows it on the line begins the next.
      for (;;) {
        std::size_t feed = view.find(kFormFeed);
        // For "a\fb" the old part gets "a" and the next one "b", both under the same number;
        // without a feed substr takes the whole rest.
        text_line(view.substr(0, feed), number);
        if (feed == std::string_view::npos) break;
        end_part();
        start_part();
        view.remove_prefix(feed + 1);
      }
    }
    if (in.bad()) {
      diagnostics.error(path.string(), 0, "read error");
      return false;
    }
    end_part();
    if (chapters_in_file_ == 0) {
      converted_.clear();
      append_cp850_line(file_name_, Encoding::utf8, converted_, 0);
      begin_chapter(converted_);
    }
    return true;
  }

  void paragraph_line(std::string_view line, int number, bool, std::size_t, std::size_t) override {
    // A held line comes out while a later one is being read, so its own number is set here, not
    // the one read() has reached.
    out_.at(number);
    out_.paragraph_line(line);
  }
  void kept_line(std::string_view line, int number) override {
    out_.at(number);
    out_.kept_line(line);
  }
  void blank_line(int number) override {
    out_.at(number);
    out_.blank_line();
  }

 private:
  void start_part() { in_chapter_ = false; }

  void end_part() {
    // A line the sorter still holds has to go out before the next chapter directive, or it would
    // land in the wrong chapter.
    if (in_chapter_) sorter_.finish();
    in_chapter_ = false;
  }

  void begin_chapter(std::string_view title_cp850) {
    std::string title = collapse_blanks(title_cp850);
    // One byte is one character in code page 850, so the cut cannot split one.
    if (title.size() > records::ChapterRecord::chapter_title_size)
      title.resize(records::ChapterRecord::chapter_title_size);
    out_.directive("chapter", "# " + title);
    in_chapter_ = true;
    ++chapters_in_file_;
  }

  void text_line(std::string_view utf8, int number) {
    converted_.clear();
    append_cp850_line(utf8, Encoding::utf8, converted_, 0);
    while (!converted_.empty() && converted_.back() == ' ') converted_.pop_back();
    if (!in_chapter_) {
      // Blank lines before a part's first text belong to no chapter.
      if (converted_.empty()) return;
      out_.at(number);
      begin_chapter(converted_);
    }
    // The line that gave the title comes here too, so it is also the chapter's first text.
    sorter_.line(converted_, number);
  }

  SourceLines& out_;
  LineSorter sorter_;
  std::string file_name_;
  std::string converted_;
  bool in_chapter_ = false;
  int chapters_in_file_ = 0;
};

CompileResult failed(const Diagnostics& diagnostics) {
  CompileResult result;
  result.errors = diagnostics.lines();
  return result;
}

}  // namespace

CompileResult import_text(const TextImport& import, CompileOptions options) {
  Diagnostics diagnostics;
  const std::string book = text::upper(import.book);
  if (!is_book_file_name(book))
    diagnostics.error(
        "--book", 0,
        "\"" + import.book + "\" is not DATA.xxx or READxxxx.EXE (and not READER.EXE)");
  const std::string title = given_title(import.title, diagnostics);
  std::int64_t chapters = 0;
  for (const std::filesystem::path& file : import.files) {
    // Refused before count_parts opens the file, where a FIFO without a writer would block. The
    // loop goes on after a problem, so one run reports the bad files together.
    if (InputProblem problem = check_input_file(file)) {
      diagnostics.error(file.string(), 0, problem.text());
      continue;
    }
    std::optional<std::int32_t> parts = count_parts(file);
    if (!parts) {
      diagnostics.error(file.string(), 0, "cannot open the file");
      continue;
    }
    chapters += *parts;
  }
  if (diagnostics.has_errors()) return failed(diagnostics);
  // Needs at least one file; main refuses an empty list.
  options.source = import.files.front();
  options.replace_unknown = true;
  return compile_produced_source(
      options, static_cast<std::int32_t>(std::min<std::int64_t>(chapters, INT32_MAX)),
      [&](SourceParser& parser, Diagnostics& errors) {
        ParserLines lines(parser);
        SourceLines out(lines);
        out.directive("book", book);
        out.directive("title", title);
        const std::string date = process_date(import.files);
        if (!date.empty()) out.directive("date", date);
        TextChapters reader(out);
        for (const std::filesystem::path& file : import.files)
          if (!reader.read(file, errors)) return;
        out.close();
      });
}

}  // namespace bookc
