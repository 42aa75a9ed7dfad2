// bookc --source, then bookc on the source made: the book comes back byte for byte (as cmp
// compares files), and its companion files come back as the reader reads them, record by
// record. The books are made by the tests' book builder in several shapes (with the fields
// bookc itself never writes set by hand), in a library that holds every kind of companion file,
// and by bookc for the demo library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "compiler.hpp"
#include "records/book_writer.hpp"
#include "records/footnote_record.hpp"
#include "records/location_record.hpp"
#include "search/hyperlinks.hpp"
#include "support/book_builder.hpp"
#include "support/scripted_reader.hpp"
#include "support/shell_command.hpp"
#include "support/temp_dir.hpp"

namespace round_trip_test {

namespace {

namespace fs = std::filesystem;
using testing_support::BookSpec;
using testing_support::shell_quoted;
using testing_support::TempDir;

std::string bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes `bytes` over the file's bytes from `offset` on.
void patch(const fs::path& path, std::uint64_t offset, std::string_view bytes) {
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(static_cast<std::streamoff>(offset));
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// What cmp tells of two files: nothing when they hold the same bytes, else the sizes and every
// offset within a page record at which they differ.
std::string cmp(const fs::path& a, const fs::path& b) {
  const std::string x = bytes_of(a), y = bytes_of(b);
  if (x == y) return {};
  std::set<std::size_t> offsets;
  for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i)
    if (x[i] != y[i]) offsets.insert(i % records::page_record_size);
  std::string out = a.filename().string() + ": sizes " + std::to_string(x.size()) + " and " +
                    std::to_string(y.size()) + "; offsets in a record:";
  for (std::size_t offset : offsets) out += " " + std::to_string(offset);
  return out;
}

std::vector<std::string> listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

bool is_book(const std::string& name) {
  return name.rfind("DATA.", 0) == 0 || (name.rfind("READ", 0) == 0 && name.ends_with(".EXE"));
}

testing_support::CommandOutcome bookc(const std::string& arguments) {
  return testing_support::run_command(shell_quoted(BOOKC_BINARY) + " " + arguments);
}

// Each book of `library` to a source in `sources` (its program part beside it), and each source
// compiled into `out`, in the order of the books' names. Gives what --source told.
std::string round_trip(const fs::path& library, const fs::path& sources, const fs::path& out) {
  std::string told;
  for (const std::string& name : listing(library)) {
    if (!is_book(name)) continue;
    const fs::path source = sources / (name + ".book");
    testing_support::CommandOutcome made =
        bookc("-q --source " + shell_quoted((library / name).string()) + " -o " +
              shell_quoted(source.string()));
    EXPECT_EQ(made.status, 0) << made.output;
    told += made.output;
    testing_support::CommandOutcome compiled =
        bookc("-q " + shell_quoted(source.string()) + " -o " + shell_quoted(out.string()));
    EXPECT_EQ(compiled.status, 0) << compiled.output << bytes_of(source);
  }
  return told;
}

std::string hex(std::string_view bytes) {
  std::string out;
  char pair[4];
  for (char b : bytes) {
    std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned char>(b));
    out += pair;
  }
  return out;
}

// The names of the hyperflags and the numbers of the targets of a library.
struct Links {
  std::set<std::string> names;
  std::vector<int> numbers;
};

Links links_of(const fs::path& library) {
  Links links;
  for (const std::string& name : listing(library))
    if (name.ends_with(".HRK"))
      for (records::LocationReader flags(library / name); flags.next();)
        links.names.insert(std::string(flags.record().name()));
  if (fs::exists(library / "index.hyp"))
    for (records::LocationReader index(library / "index.hyp"); index.next();)
      if (index.record().line_marker() != 0)
        links.numbers.push_back(static_cast<int>(index.number()));
  return links;
}

// A library as the reader reads it: for every page of every book the comment record and the
// footnote record its readers give, and where the reader goes for each of the links.
std::vector<std::string> as_the_reader_reads(const fs::path& library, const Links& links) {
  std::vector<std::string> read;
  testing_support::ScriptedReader r;
  for (const std::string& name : listing(library)) fs::copy_file(library / name, r.dir / name);

  r.script.check([&](const forms::Screen&) {
    app::App& app = r.app();
    auto where = [&] {
      return app.state.book.current_book_file + " " + app.window.selected_chapter_label() +
             " page " + std::to_string(app.window.selected_page() + 1) + " line " +
             std::to_string(app.state.page.line_marker);
    };
    for (int b = 1; b <= app.window.book_count(); ++b) {
      app.position.open_book(b);
      const std::string book = app.state.book.current_book_file;
      for (int c = 1; c <= app.window.chapter_count(); ++c) {
        const std::int32_t pages = app.position.read_chapter_record(c);
        const std::int64_t before = app.position.first_page_before();
        for (std::int32_t i = 1; i <= pages; ++i) {
          app.position.read_comment_record(before + i);
          std::string comment(reinterpret_cast<const char*>(app.state.buffers.page.data()),
                              records::page_record_size);
          records::ConstFootnoteRecord note =
              app.position.read_footnote(before + i - app.state.book.page_base);
          read.push_back(
              book + " chapter " + std::to_string(c) + " page " + std::to_string(i) + ": comment " +
              hex(comment.substr(8, 4)) + " " + comment.substr(98, 1080) + " footnote " +
              hex(std::string_view(reinterpret_cast<const char*>(note.data()), 4)) + " " +
              std::string(note.footnote_line1()) + std::string(note.footnote_line2()));
        }
      }
    }
    for (const std::string& name : links.names) {
      app.hyperlinks().follow_named_link(name);
      read.push_back(name + " goes to " + where());
    }
    for (int n : links.numbers) {
      app.hyperlinks().follow_numbered_link(n);
      read.push_back("#" + std::to_string(n) + " goes to " + where());
    }
  });
  r.run();
  return read;
}

// The books of `out` hold the bytes of those of `library`; the files are the same, and what
// the reader reads of the companions is the same.
void expect_same_library(const fs::path& library, const fs::path& out) {
  ASSERT_EQ(listing(out), listing(library));
  for (const std::string& name : listing(library)) {
    if (is_book(name)) {
      EXPECT_EQ(cmp(library / name, out / name), "");
    }
  }
  const Links links = links_of(library);
  EXPECT_EQ(as_the_reader_reads(out, links), as_the_reader_reads(library, links));
}

// The page lines of a builder's chapter: `n` lines of prose and a table.
std::vector<std::string> prose_lines() {
  return {"A paragraph that the filling of the compiler gives back as it",
          "is: its words run to sixty columns, one blank between them.", "",
          "Name       Kind     Size", "Harbour    light    12"};
}

// The fields bookc writes only when a source says so, set in the builder's books: the number
// field of the pages as older compilers numbered them (1, 2, ...), a number no decimal gives,
// chart fields of blanks and of text (the builder leaves zeros), bytes outside the lines, a
// page tag with a leading blank, a chapter record's bytes after its title, the trailer's
// reserved text.
void set_fields_by_hand(const fs::path& book, const records::BookLayout& layout, int pages) {
  const std::uint64_t page = records::page_record_size;
  auto at = [&](int p, std::uint64_t offset) {
    return (static_cast<std::uint64_t>(layout.page_base) + static_cast<std::uint64_t>(p) - 1) *
               page +
           offset;
  };
  for (int p = 1; p <= pages; ++p) {
    records::PageBuffer number{};
    records::PageRecord(number).set_number_field(static_cast<float>(p));
    patch(book, at(p, 8), std::string_view(reinterpret_cast<const char*>(number.data() + 8), 4));
    patch(book, at(p, 1178), std::string(20, ' '));
  }
  patch(book, at(2, 8), std::string("\x01\x00\xC0\x7F", 4));  // not a number
  patch(book, at(2, 1178), "Cell A1");
  patch(book, at(3, 4), "\x12\x34");
  patch(book, at(3, 86), " P3");
  patch(book, at(pages, 1198), "zz");
  const std::uint64_t chapter = static_cast<std::uint64_t>(layout.chapter_base) * 200;
  patch(book, chapter + 82, "\x05\x06");
  patch(book, chapter + 150, "kept");
  patch(book, fs::file_size(book) - 200 + 86, "R-86");
}

}  // namespace

TEST(RoundTrip, BuilderBooksComeBackByteForByte) {
  struct Case {
    const char* what;
    BookSpec book;
    bool by_hand = false;  // set_fields_by_hand
  };
  std::vector<Case> cases;
  cases.push_back({"numbered chapters", BookSpec::simple("DATA.NUM", "Numbered", {3, 1, 2})});
  {
    BookSpec book;
    book.file_name = "DATA.COD";
    book.title = "Coded {and} numbered";
    book.codes = "INAP-C";  // the chapter list puts AP last
    book.chapters = {{"Introduction", 2, {prose_lines()}, "CH-IN"},
                     {"Contents", 1, {{"IN  Introduction", "01  First"}}, ""},
                     {"First", 0, {}, ""},
                     {"Second", 3, {}, " tag"},
                     {"Appendix", 1, {{"", "   indented after a blank line"}}, ""}};
    cases.push_back({"coded chapters, AP, empty chapters and tags", book});
  }
  {
    BookSpec book = BookSpec::simple("READPROG.EXE", "Program", {2, 2});
    book.exe_prefix = "MZ" + std::string(1000, '\x90');  // not a whole page record
    cases.push_back({"a program book with a stub", book});
  }
  cases.push_back(
      {"a hundred chapters", BookSpec::simple("DATA.HUN", "Hundred", std::vector<int>(100, 1))});
  cases.push_back({"fields set by hand", BookSpec::simple("DATA.FLD", "Fields", {2, 2}), true});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir library, sources, out;
    records::BookLayout layout = testing_support::write_book(library.path(), c.book);
    if (c.by_hand) set_fields_by_hand(library / c.book.file_name, layout, 4);
    std::string told = round_trip(library.path(), sources.path(), out.path());
    EXPECT_EQ(told, "") << "nothing goes uncarried";
    ASSERT_EQ(listing(out.path()), std::vector<std::string>{c.book.file_name});
    EXPECT_EQ(cmp(library / c.book.file_name, out / c.book.file_name), "")
        << bytes_of(sources / (c.book.file_name + ".book"));
  }
}

// Two books sharing index.hyp, each with every kind of companion file: comments the filling
// gives back and a table it would not, footnotes (one whose words run on from its first line
// to its second, one with stamp 0), hyperflags (one at a blank line, one named in lower case
// as only another program writes it), numbered targets between those of the other book.
TEST(RoundTrip, ALibraryWithEveryKindOfCompanionFile) {
  TempDir library, sources, out;
  BookSpec mixed;
  mixed.file_name = "READMIX.EXE";
  mixed.title = "Mixed";
  mixed.codes = "IN-C";
  mixed.exe_prefix = std::string(2400, 'p');
  mixed.chapters = {{"Introduction", 3, {prose_lines(), {"", "", "after two blank lines"}}, ""},
                    {"Contents", 1, {{"IN  Introduction", "01  First"}}, ""},
                    {"First", 2, {}, ""}};
  records::BookLayout mixed_layout = testing_support::write_book(library.path(), mixed);
  BookSpec numbered = BookSpec::simple("DATA.NUM", "Numbered", {2, 1});
  records::BookLayout numbered_layout = testing_support::write_book(library.path(), numbered);
  auto record = [](const BookSpec& book, const records::BookLayout& layout, int c, int p) {
    return testing_support::page_record_of(book, layout, c, p);
  };

  records::write_comment_file(
      library / "MIX.CMT", record(mixed, mixed_layout, 3, 2),
      std::vector<records::CommentPage>{
          {record(mixed, mixed_layout, 1, 1),
           7,
           {"A comment whose words run to the end of the line, as the", "filling gives them."}},
          {record(mixed, mixed_layout, 3, 1), 2.5f, {"  col 1    col 2", "", "", "  a      b"}}});
  auto footnote = [](float stamp, std::string_view one, std::string_view two) {
    records::FootnoteBuffer note = records::blank_footnote();
    records::FootnoteRecord(note).set_footnote_stamp(stamp);
    records::FootnoteRecord(note).set_footnote_line1(one);
    records::FootnoteRecord(note).set_footnote_line2(two);
    return note;
  };
  records::write_footnote_file(
      library / "MIX.FOT", 6,
      std::vector<records::FootnotePage>{
          {1, footnote(1, "A footnote typed as the reader's editor takes it: sixty cha",
                       "racters on the first line, the rest on the second.")},
          {6, footnote(0, "", "a second line only, stamp 0")}});
  auto target = [](const BookSpec& book, const records::BookLayout& layout, std::string name, int c,
                   int p, int line) {
    records::LocationBuffer buffer = records::blank_location();
    records::LocationRecord location(buffer);
    location.set_name(name);
    location.set_book_file(book.file_name);
    location.set_chapter_number(static_cast<float>(c));
    location.set_chapter_index(static_cast<float>(c - 1));
    location.set_page_index(static_cast<float>(p - 1));
    location.set_page_record(
        static_cast<float>(testing_support::page_record_of(book, layout, c, p)));
    location.set_line_marker(static_cast<float>(line));
    location.set_chapter_scroll_value(static_cast<float>(c));
    location.set_chapter_scroll_max(static_cast<float>(book.chapters.size()));
    return buffer;
  };
  records::write_location_file(
      library / "MIX.HRK",
      std::vector<records::LocationBuffer>{target(mixed, mixed_layout, "TABLE", 1, 1, 4),
                                           target(mixed, mixed_layout, "BLANK", 1, 2, 2),
                                           target(mixed, mixed_layout, "start", 1, 1, 1),
                                           target(mixed, mixed_layout, "LAST", 3, 2, 18)});
  records::write_location_file(
      library / "index.hyp",
      std::vector<records::LocationBuffer>{
          target(numbered, numbered_layout, "", 1, 2, 3), target(mixed, mixed_layout, "", 1, 3, 5),
          records::blank_location(), target(numbered, numbered_layout, "", 2, 1, 18),
          target(mixed, mixed_layout, "", 3, 1, 1)});
  library.write_file("NUM.CMT", "");  // a comment file without comments is still the book's

  std::string told = round_trip(library.path(), sources.path(), out.path());
  expect_same_library(library.path(), out.path());
  // The lower-case name comes back in upper case: the reader finds it either way.
  EXPECT_NE(told.find("MIX.HRK record 3 comes back with another name (start)"), std::string::npos)
      << told;
  const std::string source = bytes_of(sources / "READMIX.EXE.book");
  for (const char* form :
       {"@stub READMIX.EXE.stub", "@comment 7\nA comment whose words",
        "@comment 2.5 verbatim\n  col 1", "@footnote\n", "@footnote 0 verbatim\n",
        "@target BLANK\n@verbatim\n\n", "@pagechart {&0}"})
    EXPECT_NE(source.find(form), std::string::npos) << form << "\n" << source;
}

TEST(RoundTrip, TheDemoLibrary) {
  TempDir library, sources, out;
  for (const auto& entry : fs::directory_iterator(fs::path(READER_SOURCE_DIR) / "samples")) {
    if (entry.path().extension() != ".book") continue;
    bookc::CompileOptions options;
    options.source = entry.path();
    options.output_dir = library.path();
    ASSERT_TRUE(bookc::compile_book(options).ok) << entry.path();
  }
  EXPECT_EQ(round_trip(library.path(), sources.path(), out.path()), "");
  expect_same_library(library.path(), out.path());
}

}  // namespace round_trip_test
