// Translate: a book program READ*.EXE chosen in the file list becomes DATA.xxx with the layout
// of the book format, its pages copied byte for byte; names that make no file, damaged
// programs and a full disk are refused, and the list stays up for another choice.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "os/write_faults.hpp"
#include "output_support.hpp"
#include "records/book_records.hpp"

namespace translate_test {

using namespace testing_support;
using namespace output_test;

namespace {

// Alt+F, T and OK: the file list of the book programs comes up.
void open_file_list(ScriptedReader& r) {
  r.script.keys({"Alt+F", "T", "Enter"});
}

BookSpec program(const std::string& name, const std::vector<int>& pages) {
  BookSpec book = BookSpec::simple(name, "Laws of the Land", pages);
  book.exe_prefix = std::string(1500, 'M');  // the program part before the book data
  book.codes = "IN";
  book.title_line = "ZEB(c) Laws                0626";
  for (std::size_t c = 0; c < book.chapters.size(); ++c)
    book.chapters[c].tag12 = "TAG" + std::to_string(c + 1);
  return book;
}

std::string record_bytes(const std::string& file, std::size_t size, std::int64_t n) {
  return file.substr(static_cast<std::size_t>(n - 1) * size, size);
}

// Directory record n of a file's bytes (n = 0: the last one, the trailer).
records::DirectoryBuffer directory_record(const std::string& file, std::int64_t n = 0) {
  if (n == 0) n = static_cast<std::int64_t>(file.size() / 200);
  records::DirectoryBuffer buffer{};
  const std::string bytes = record_bytes(file, 200, n);
  std::copy(bytes.begin(), bytes.end(), buffer.begin());
  return buffer;
}

}  // namespace

TEST(Translate, TwelveChaptersOfThirtyPages) {
  ScriptedReader r;
  const std::vector<int> pages = {3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2};
  write_book(r.dir.path(), program("READLAW1.EXE", pages));
  r.script.keys({"Alt+F", "T"});
  r.script.check([&](const forms::Screen&) {
    EXPECT_TRUE(on_screen(r, "This will translate"));
    EXPECT_TRUE(on_screen(r, "any READ???.EXE file"));
    EXPECT_TRUE(on_screen(r, "into a DATA.??? file"));
  });
  r.script.key("Enter");
  r.script.check([&](const forms::Screen&) {
    forms::FileList& programs = r.app().window.program_list();
    EXPECT_TRUE(programs.visible);
    EXPECT_EQ(r.ui().focused(), &programs);
    EXPECT_EQ(programs.file_name(), "READLAW1.EXE");
  });
  r.script.key("Enter");
  r.run();

  // The progress of the last page: its tag as stored, a blank, its number in its chapter.
  EXPECT_EQ(r.app().window.progress_text(), padded("P2", 12) + "  2");
  const std::string source = r.dir.read_file("READLAW1.EXE");
  const std::string out = r.dir.read_file("DATA.LAW");
  ASSERT_EQ(out.size(), 205u * 200u);  // the trailer is directory record 205
  const records::DirectoryBuffer out_trailer = directory_record(out);
  const records::DirectoryBuffer source_trailer = directory_record(source);
  records::ConstTrailerRecord trailer(out_trailer);
  records::ConstTrailerRecord before(source_trailer);
  EXPECT_EQ(trailer.chapter_base(), 1);
  EXPECT_EQ(trailer.page_base(), 4);
  EXPECT_EQ(trailer.total_pages(), 30);
  EXPECT_EQ(trailer.chapter_count(), 12);
  EXPECT_EQ(trailer.file_name_raw(), padded("DATA.LAW", 12));
  EXPECT_EQ(trailer.title_line_raw(), before.title_line_raw());
  EXPECT_EQ(trailer.chapter_codes_raw(), before.chapter_codes_raw());
  EXPECT_EQ(trailer.reserved_text(), before.reserved_text());
  EXPECT_EQ(trailer.book_title_raw(), before.book_title_raw());

  std::int32_t first = 4;
  for (int c = 1; c <= 12; ++c) {
    SCOPED_TRACE(c);
    const std::string was = record_bytes(source, 200, before.chapter_base() + c);
    const std::string is = record_bytes(out, 200, 1 + c);  // directory records 2 to 13
    const records::DirectoryBuffer is_record = directory_record(out, 1 + c);
    const records::DirectoryBuffer was_record = directory_record(source, before.chapter_base() + c);
    records::ConstChapterRecord chapter(is_record);
    records::ConstChapterRecord old(was_record);
    const int n = pages[static_cast<std::size_t>(c - 1)];
    EXPECT_EQ(chapter.first_page_before(), first);
    EXPECT_EQ(chapter.last_page(), first + n);
    EXPECT_EQ(chapter.page_count(), n);
    EXPECT_EQ(is.substr(12, 66), was.substr(12, 66));  // the 12 characters and the title
    EXPECT_EQ(is.substr(78, 4), std::string(4, '\0'));
    EXPECT_EQ(is.substr(82, 4), was.substr(82, 4));
    EXPECT_EQ(is.substr(86), std::string(114, ' '));
    for (int i = 1; i <= n; ++i)  // pages 5 to 34, byte for byte
      EXPECT_EQ(record_bytes(out, 1200, first + i),
                record_bytes(source, 1200, old.first_page_before() + i));
    first += n;
  }
  EXPECT_EQ(first, 34);

  // The list has gone, and the books are read again: the new one is among them.
  reader::ReaderWindow& w = r.app().window;
  EXPECT_FALSE(w.program_list().visible);
  EXPECT_FALSE(w.progress_shown());
  EXPECT_EQ(w.book_count(), 2);
  EXPECT_EQ(r.app().state.discovery.book_files[1], "DATA.LAW");
  EXPECT_TRUE(w.page_list_focused());
}

// The directory area holds every chapter record: H = trunc(N / 9) + 3, and more where record
// N + 1 would lie in page record H + 1 or later.
TEST(Translate, TheDirectoryArea) {
  struct Case {
    int chapters;
    int page_base;
  };
  for (const Case c : {Case{8, 3}, Case{9, 4}, Case{48, 9}}) {
    SCOPED_TRACE(c.chapters);
    ScriptedReader r;
    write_book(r.dir.path(),
               program("READLAW1.EXE", std::vector<int>(static_cast<std::size_t>(c.chapters), 1)));
    open_file_list(r);
    r.script.key("Enter");
    r.run();
    const std::string out = r.dir.read_file("DATA.LAW");
    const records::DirectoryBuffer out_trailer = directory_record(out);
    records::ConstTrailerRecord trailer(out_trailer);
    EXPECT_EQ(trailer.page_base(), c.page_base);
    EXPECT_LE(c.chapters + 1, 6 * c.page_base);
    // The last chapter record names the last page, which is still there.
    const records::DirectoryBuffer last_record = directory_record(out, 1 + c.chapters);
    records::ConstChapterRecord last(last_record);
    EXPECT_EQ(last.last_page(), c.page_base + c.chapters);
    EXPECT_EQ(record_bytes(out, 1200, last.last_page()).substr(98, 60),
              padded(generated_line(c.chapters, 1, 1)));
  }
}

TEST(Translate, TheReaderProgramClosesTheListLikeEsc) {
  for (const char* key : {"Enter", "Esc"}) {
    SCOPED_TRACE(key);
    ScriptedReader r;
    write_book(r.dir.path(), program("READLAW1.EXE", {1}));
    r.dir.write_file("READER.EXE", "MZ the reader itself");
    open_file_list(r);
    r.script.check([&](const forms::Screen&) {
      EXPECT_EQ(r.app().window.program_list().file_name(), "READER.EXE");  // listed first
    });
    r.script.key(key);
    r.run();
    EXPECT_FALSE(r.app().window.program_list().visible);
    EXPECT_TRUE(r.app().window.page_list_focused());
    EXPECT_FALSE(r.dir.exists("DATA.LAW"));
    EXPECT_EQ(r.text_line(1), padded(generated_line(1, 1, 1)));
  }
}

// What cannot be translated: the user is told, nothing is left, and the list stays up with
// the focus for another choice.
TEST(Translate, RefusedProgramsLeaveTheListUp) {
  struct Case {
    const char* what;
    const char* program;
    const char* message;
    std::size_t at;  // the LONG to damage, from the start of the trailer or of chapter 1
    bool in_trailer;
    std::int32_t value;
  };
  const Case cases[] = {
      {"a name that makes no file name", "READ1.EXE", "DATA.1.E was not written: Bad file name", 0,
       true, 0},
      {"chapters beyond the file", "READBAD.EXE",
       "DATA.BAD was not written: READBAD.EXE is damaged", 78, true, 1000},
      {"a negative chapter base", "READBAD.EXE", "DATA.BAD was not written: READBAD.EXE is damaged",
       0, true, -5},
      {"pages beyond the file", "READBAD.EXE", "DATA.BAD was not written: READBAD.EXE is damaged",
       4, false, 100000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedReader r;
    write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Birds", {1}));
    records::BookLayout layout = write_book(r.dir.path(), program(c.program, {2, 1}));
    if (c.at > 0 || c.value != 0) {
      std::string bytes = r.dir.read_file(c.program);
      std::size_t at =
          c.in_trailer ? bytes.size() - 200 : static_cast<std::size_t>(layout.chapter_base) * 200;
      records::put_long(reinterpret_cast<unsigned char*>(bytes.data()) + at + c.at, c.value);
      r.dir.write_file(c.program, bytes);
    }
    open_file_list(r);
    r.script.key("Enter");
    r.script.check([&](const forms::Screen&) { EXPECT_TRUE(on_screen(r, c.message)); });
    r.script.key("Enter");
    r.run();
    reader::ReaderWindow& w = r.app().window;
    EXPECT_TRUE(w.program_list().visible);
    EXPECT_EQ(r.ui().focused(), &w.program_list());
    EXPECT_EQ(r.app().state.search.result_code.value(), 0);
    EXPECT_FALSE(w.progress_shown());
    for (const char* name : {"DATA.1.E", "DATA.BAD"}) EXPECT_FALSE(r.dir.exists(name));
    EXPECT_EQ(leftovers(r.dir), std::vector<std::string>{});
  }
}

TEST(Translate, AFullDiskKeepsTheEarlierBook) {
  ScriptedReader r;
  write_book(r.dir.path(), program("READLAW1.EXE", {3, 2}));
  r.dir.write_file("DATA.LAW", "an earlier translation");
  std::optional<os::testing::FailWritesAfter> full;
  open_file_list(r);
  r.script.check([&](const forms::Screen&) { full.emplace(3000, ENOSPC); });
  r.script.key("Enter");
  r.script.check([&](const forms::Screen&) {
    EXPECT_TRUE(on_screen(r, "DATA.LAW was not written: Disk full"));
    EXPECT_TRUE(on_screen(r, "The earlier DATA.LAW is unchanged."));
    full.reset();
  });
  r.script.key("Enter");
  r.run();
  EXPECT_EQ(r.dir.read_file("DATA.LAW"), "an earlier translation");
  EXPECT_EQ(leftovers(r.dir), std::vector<std::string>{});
  EXPECT_TRUE(r.app().window.program_list().visible);
  EXPECT_EQ(r.ui().focused(), &r.app().window.program_list());
}

}  // namespace translate_test
