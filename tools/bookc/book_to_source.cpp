#include "book_to_source.hpp"

#include <algorithm>
#include <optional>
#include <set>
#include <string_view>

#include "companions_to_source.hpp"
#include "book_companions.hpp"
#include "book_layout.hpp"
#include "os/failure.hpp"
#include "page_maker.hpp"
#include "page_source.hpp"
#include "record_directives.hpp"
#include "records/book_records.hpp"
#include "records/chapter_walk.hpp"
#include "records/page_scanner.hpp"
#include "source_parser.hpp"
#include "stub_output.hpp"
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
  std::string codes;                // as the trailer stores them, trimmed
  std::string reserved_text;        // as stored
  std::vector<records::DirectoryBuffer> chapters;  // the chapter records
};

// What the source says outside its pages (the header, the chapter lines and their
// directives, @empty), compiled again: it must give the book's file name, title, title line,
// chapter list, chapter codes as stored, reserved text and chapter records.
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
    std::string where = difference(book, titles, again);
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
  static std::string difference(const BookHead& book, const std::vector<std::string>& titles,
                                const BookSource& again) {
    auto count = static_cast<std::int32_t>(again.chapters.size());
    std::string reserved(records::TrailerRecord::reserved_text_size, ' ');
    reserved.replace(0, std::min(reserved.size(), again.reserved_text.size()), again.reserved_text);
    if (book.file_name != again.file_name) return "the file name";
    if (book.title != again.title) return "the title";
    if (book.title_line != again.title_line) return "the title line";
    if (book.labels != records::chapter_list_labels(again.chapter_codes(), count))
      return "the chapter list";
    if (book.codes != again.chapter_codes()) return "the chapter codes";
    if (book.reserved_text != reserved) return "the reserved text";
    for (std::size_t c = 0; c < titles.size() && c < again.chapters.size(); ++c) {
      const SourceChapter& chapter = again.chapters[c];
      if (titles[c] != records::trim_blanks(chapter.title))
        return "the title of chapter " + book.labels[c];
      if (!differing_runs(book.chapters[c], chapter_record(chapter.title, chapter.fields),
                          chapter_byte_ranges)
               .empty())
        return "the record of chapter " + book.labels[c];
    }
    return {};
  }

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

// The codes of the coded chapters in the chapter list's order ("APP" being AP), which a source
// gives them in.
std::string codes_in_list_order(const std::vector<std::string>& labels) {
  std::string codes;
  for (const std::string& label : labels)
    if (!all_digits(label)) codes += label == "APP" ? "AP" : label;
  return codes;
}

// Makes the source and hands it on a page at a time. Each page's source is compiled on its own
// as it is made, as the first page of a chapter, and must give the page's record back, with its
// comment, footnote and targets (PageMaker). That checks the whole source, because every page's
// source begins where a fresh page begins: the one before it ended with @page (a page that
// ends early), with its 18th line (a full one) or with its chapter, and the blank line between
// the two is left out at the top of a page. What lies outside the pages is compiled by the
// skeleton; what no source says is told as notes.
class SourceMaker {
 public:
  SourceMaker(const std::function<void(std::string_view)>& write, StubOutput* stub,
              BookToSource& result, SourceNotes& notes)
      : write_(write), stub_(stub), result_(result), notes_(notes) {}

  // Why no source could be made; nothing when it was.
  std::vector<std::string> make(const std::filesystem::path& path) {
    records::BookFile file(path);
    records::DirectoryBuffer buffer{};
    file.read_trailer(buffer);
    records::ConstTrailerRecord trailer(buffer);
    head_.file_name = trailer.file_name();
    head_.title = trailer.book_title();
    head_.title_line = trailer.title_line();
    head_.codes = trailer.chapter_codes();
    head_.reserved_text = trailer.reserved_text();
    records::DirectoryBuffer record{};
    records::ChapterWalk chapters(file, trailer, record, records::ChapterWalk::BeforeFile::failure);
    head_.labels = records::chapter_list_labels(trailer.chapter_codes(), chapters.chapter_count());
    if (head_.labels.size() != static_cast<std::size_t>(chapters.chapter_count()))
      return {"the chapter codes do not fit the number of chapters"};
    const bool program_book = head_.file_name.rfind("READ", 0) == 0;
    const std::uint64_t leading = program_book ? leading_bytes(trailer) : 0;
    const records::BookLayout layout = records::plan_layout(chapters.chapter_count(), leading);
    BookCompanions companions(path.parent_path(), head_.file_name, notes_);
    if (auto problem = header(file, trailer, companions, leading)) return {*problem};

    PageMaker pages_made(probe_, companions, defaults_, {head_.file_name, chapters.chapter_count()},
                         notes_);
    records::PageScanner pages(path);
    std::set<std::string> codes;
    std::int32_t number = 0;
    std::string text;
    std::vector<std::string> titles;
    std::vector<ChapterPlace> places;
    PagePlace place;
    std::int32_t compiled_before = layout.page_base;
    while (chapters.next()) {
      const std::string& label = head_.labels[static_cast<std::size_t>(chapters.position() - 1)];
      std::string key = chapter_key(label, number, codes);
      if (key.empty())
        return {"the chapter code \"" + text::cp850_to_utf8(label == "APP" ? "AP" : label) +
                "\" cannot be written in a source"};
      const records::ConstChapterRecord chapter = chapters.chapter();
      head_.chapters.push_back(record);
      places.push_back({chapter.first_page_before(), chapter.last_page(), chapter.page_count()});
      titles.emplace_back(chapter.chapter_title());
      if (!plain_text(titles.back(), text))
        return {"the title of chapter " + label + " cannot be written in a source"};
      out_ = "\n@chapter " + key + (text.empty() ? "" : " " + text) + "\n";
      out_ += chapter_field_lines(record, titles.back());
      const std::int32_t page_count = chapters.page_count();
      if (page_count == 0) out_ += "@empty\n";
      emit_skeleton();
      place.chapter = chapters.position() - 1;
      place.page_count = page_count;
      place.label = label;
      std::int64_t first = static_cast<std::int64_t>(chapter.first_page_before()) + 1;
      pages.start(first, first + page_count - 1);
      for (place.index = 0; pages.next(); ++place.index, ++place.position) {
        place.page_record = pages.record();
        place.page_index = pages.record() - trailer.page_base();
        place.compiled_record = compiled_before + place.index + 1;
        ++result_.pages;
        linked_.add_page(pages.page());
        PageMaker::Made made = pages_made.make(pages.page(), place, line_);
        if (!made.errors.empty()) return made.errors;
        if (made.verbatim) ++result_.verbatim_pages;
        out_ = std::move(made.text);
        emit();
      }
      compiled_before += page_count;
    }
    // The figures and charts the links reach, after the last chapter.
    std::vector<std::string> left_out;
    out_ = linked_.blocks(path.parent_path(), head_.file_name, left_out);
    for (std::string& note : left_out) notes_.add(std::move(note));
    emit_skeleton();
    companions.note_unplaced();
    note_layout(file, trailer, head_.chapters, places, layout, notes_);
    return skeleton_.finish(head_, titles);
  }

 private:
  std::optional<std::string> header(const records::BookFile& file,
                                    const records::ConstTrailerRecord& trailer,
                                    const BookCompanions& companions, std::uint64_t leading) {
    std::string text;
    if (!is_book_file_name(head_.file_name))
      return "the name " + head_.file_name + " is not DATA.xxx or READxxxx.EXE";
    out_ = "@book " + head_.file_name + "\n";
    if (head_.title.empty() || !plain_text(head_.title, text))
      return "the book title cannot be written in a source";
    out_ += "@title " + text + "\n";
    if (!plain_text(head_.title_line, text)) return "the title line cannot be written in a source";
    out_ += "@titleline " + text + "\n";
    std::optional<std::string> trailer_text =
        trailer_lines(trailer, codes_in_list_order(head_.labels));
    if (!trailer_text) return "the chapter codes cannot be written in a source";
    out_ += *trailer_text;
    if (companions.has_comment_file()) out_ += "@comments\n";
    if (companions.has_footnote_file()) out_ += "@footnotes\n";
    if (trailer.total_pages() > 0) {
      records::PageBuffer first{};
      file.read_page_record(static_cast<std::int64_t>(trailer.page_base()) + 1, first);
      PageDefaultLines defaults = page_default_lines(first);
      defaults_ = defaults.defaults;
      out_ += defaults.lines;
      probe_.page_defaults(defaults.lines);
    }
    emit_skeleton();
    if (leading > 0)
      program_part(file, leading);
    else if (trailer.chapter_base() > 1)
      notes_.add("the " + std::to_string((trailer.chapter_base() - 1) * 200) +
                 " bytes in front of the chapter records: not carried (only a READxxxx.EXE book " +
                 "holds a program part)");
    return std::nullopt;
  }

  // The bytes in front of the chapter records of a READxxxx.EXE book go to the stub file,
  // which @stub names (the skeleton, which reads no files, does not follow that line).
  void program_part(const records::BookFile& file, std::uint64_t leading) {
    if (stub_ == nullptr || leading > max_stub_bytes) {
      notes_.add("the program part (" + std::to_string(leading) + " bytes in front of the " +
                 "chapter records) is not carried" +
                 (stub_ == nullptr ? ": give -o FILE to have it written beside the source"
                                   : ": it is larger than a stub may be"));
      return;
    }
    std::vector<unsigned char> block(64 * records::page_record_size);
    for (std::uint64_t at = 0; at < leading;) {
      std::uint64_t n = std::min<std::uint64_t>(block.size(), leading - at);
      file.read_directory_run(static_cast<std::int64_t>(at / records::directory_record_size) + 1,
                              std::span(block.data(), static_cast<std::size_t>(n)));
      stub_->write(std::span(block.data(), static_cast<std::size_t>(n)));
      at += n;
    }
    out_ = "@stub " + stub_->reference() + "\n";
    emit();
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
  StubOutput* stub_;
  BookToSource& result_;
  SourceNotes& notes_;
  BookHead head_;
  Skeleton skeleton_;
  PageProbe probe_;
  LinkedCompanions linked_;
  PageDefaults defaults_;
  std::string out_;
  int line_ = 1;  // the number of the source's next line
};

}  // namespace

BookToSource book_to_source(const std::filesystem::path& path,
                            const std::function<void(std::string_view)>& write, StubOutput* stub) {
  BookToSource result;
  SourceNotes notes;
  std::vector<std::string> problems;
  try {
    records::BookCheck check = records::check_book(path.parent_path(), path.filename().string());
    if (!check.is_book()) {
      problems.push_back("not a book: " + text::cp850_to_utf8(records::describe(check)));
    } else {
      SourceMaker maker(write, stub, result, notes);
      problems = maker.make(path);
    }
  } catch (const os::Failure& failure) {
    problems = {"cannot read: " + failure.message()};
  }
  for (const std::string& problem : problems)
    result.errors.push_back(path.string() + ": " + problem);
  result.ok = problems.empty();
  if (result.ok)
    for (const std::string& note : notes.lines())
      result.notes.push_back(path.string() + ": " + note);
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
