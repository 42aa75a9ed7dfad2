// Book discovery at start-up: which files become books and in what order, the chapter and page
// lists a book gives, "DAT.ERR" for books of another data version, and the status line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/book_builder.hpp"
#include "support/scripted_reader.hpp"

namespace discovery_test {

using namespace testing_support;

namespace {

std::vector<std::string> items(const forms::ListBox& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.count(); ++i) out.push_back(list.item(i));
  return out;
}

// The cells of `row` from column `left` on drawn in the colours of that first cell: across a
// list's highlighted entry, the list's width on the screen.
int same_colours_from(const forms::Screen& s, int row, int left) {
  const forms::Cell first = s.get(left, row);
  int n = 1;
  for (; left + n < forms::screen_width; ++n) {
    const forms::Cell c = s.get(left + n, row);
    if (c.fore != first.fore || c.back != first.back) break;
  }
  return n;
}

// A caption as a right-aligned label of `width` cells shows it.
std::string right_aligned(const std::string& caption, std::size_t width) {
  return std::string(width - caption.size(), ' ') + caption;
}

std::string padded(int n, std::size_t width) {
  std::string s = std::to_string(n);
  return s.size() < width ? std::string(width - s.size(), '0') + s : s;
}

std::vector<std::string> numbers(int from, int to, std::size_t width) {
  std::vector<std::string> out;
  for (int n = from; n <= to; ++n) out.push_back(padded(n, width));
  return out;
}

std::string trimmed(const std::string& s) {
  std::size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// A book whose chapters are titled after their place in the file, one page each unless given.
BookSpec book_with_chapters(std::string codes, std::vector<std::string> titles) {
  BookSpec b;
  b.file_name = "DATA.ABC";
  b.title = "Chapters";
  b.codes = std::move(codes);
  for (std::string& t : titles) b.chapters.push_back({std::move(t), 1, {}, {}});
  return b;
}

}  // namespace

TEST(ChapterList, CodesThenNumbersThenTheAppendix) {
  struct Case {
    const char* what;
    std::string codes;
    int numbered;
    std::vector<std::string> expected;  // whole list
    std::string label23;
  };
  std::vector<std::string> inap = {"IN", "-C"};
  for (auto& n : numbers(1, 9, 2)) inap.push_back(n);
  inap.push_back("AP");
  std::vector<std::string> app = numbers(1, 100, 3);
  app.push_back("APP");
  const Case cases[] = {
      {"INAP-C, 12 chapters", "INAP-C", 9, inap, " 9"},
      {"no codes, 100 chapters", "", 100, numbers(1, 100, 3), " 100"},
      {"AP beside 100 numbered chapters", "AP", 100, app, " 100"},
      {"99 numbered chapters stay two digits", "", 99, numbers(1, 99, 2), " 99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Stored order: coded chapters but AP, the numbered ones, AP last.
    std::vector<std::string> titles;
    for (std::size_t i = 0; i < c.codes.size(); i += 2)
      if (c.codes.substr(i, 2) != "AP") titles.push_back("Coded " + c.codes.substr(i, 2));
    for (int n = 1; n <= c.numbered; ++n) titles.push_back("Numbered " + std::to_string(n));
    if (c.codes.find("AP") != std::string::npos) titles.push_back("Appendix");

    ScriptedReader r;
    write_book(r.dir.path(), book_with_chapters(c.codes, titles));
    r.script.check([&](const forms::Screen& s) {
      reader::ReaderWindow& w = r.app().window;
      EXPECT_EQ(chapter_labels(w), c.expected);
      // The chapter count under the list (row 22, columns 1..5).
      EXPECT_EQ(cells(s, 22, 1, 5), right_aligned(c.label23, 5));
      // The list's width: its second entry selected, beside an empty row of the page list,
      // is highlighted from column 2 across the list.
      w.select_chapter(1);
      r.ui().refresh();
      EXPECT_EQ(same_colours_from(r.script.screen(), 5, 2), titles.size() < 100 ? 6 : 7)
          << r.screen_text();
      w.select_chapter(0);
      // The last entry stands for the last chapter record in the file.
      r.app().position.open_chapter(w.chapter_count());
      EXPECT_EQ(std::string(
                    records::ConstChapterRecord(r.app().state.buffers.directory).chapter_title()),
                titles.back());
    });
    EXPECT_FALSE(r.run().exited);
  }
}

TEST(PageList, TwoDigitsUpTo99PagesThreeFrom100) {
  struct Case {
    int pages;
    int width;        // of List1
    int scroll_left;  // of VScroll1
  };
  for (const Case& c : {Case{99, 6, 15}, Case{100, 7, 16}}) {
    SCOPED_TRACE(c.pages);
    ScriptedReader r;
    write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Pages", {c.pages}));
    r.script.check([&](const forms::Screen& s) {
      EXPECT_EQ(page_labels(r.app().window), numbers(1, c.pages, c.pages > 99 ? 3 : 2));
      // The page count under the list (row 22, columns 7..11).
      EXPECT_EQ(cells(s, 22, 7, 11), right_aligned(" " + std::to_string(c.pages), 5));
      // The selected first page is highlighted from column 9 across the list, and the page
      // bar's arrows stand beside it.
      EXPECT_EQ(same_colours_from(s, 4, 9), c.width) << r.screen_text();
      EXPECT_EQ(s.get(c.scroll_left, 4).ch, forms::glyph::arrow_up);
      EXPECT_EQ(s.get(c.scroll_left, 21).ch, forms::glyph::arrow_down);
    });
    EXPECT_FALSE(r.run().exited);
  }
}

TEST(Discovery, OneBookBesideARejectedOneAndTheReaderItself) {
  ScriptedReader r;
  write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Valid Book", {2}));
  BookSpec old = BookSpec::simple("DATA.XYZ", "Old Book", {1});
  old.data_version = 1;
  write_book(r.dir.path(), old);
  // The reader's own program, shaped as a perfect book: listing it would show it was opened.
  BookSpec self = BookSpec::simple("READER.EXE", "The Reader Itself", {1});
  self.exe_prefix = "MZ program bytes";
  write_book(r.dir.path(), self);
  // The trailer names the file in lower case: silently not a book.
  BookSpec lower = BookSpec::simple("DATA.LOW", "Lower Case Name", {1});
  lower.trailer_name = "data.low";
  write_book(r.dir.path(), lower);
  // Spelled in lower case on disk with the upper-case name in the trailer: a book.
  BookSpec on_disk = BookSpec::simple("data.mix", "Lower Case On Disk", {1});
  on_disk.trailer_name = "DATA.MIX";
  write_book(r.dir.path(), on_disk);
  // Left over from an earlier run: start-up begins a fresh log.
  r.dir.write_file("DAT.ERR", "Dataversion    2            DATA.OLD       1 \r\n");

  r.script.check([&](const forms::Screen&) {
    EXPECT_EQ(items(r.app().window.book_list()),
              (std::vector<std::string>{"Valid Book", "Lower Case On Disk"}));
    EXPECT_EQ(r.app().state.book.current_book_file, "DATA.ABC");
  });
  EXPECT_FALSE(r.run().exited);
  // Four items in zones of 14 columns; the versions as numbers with blanks around them.
  EXPECT_EQ(r.dir.read_file("DAT.ERR"), "Dataversion    2            DATA.XYZ       1 \r\n");
}

// A book is DATA, a point and three characters, or READ, at least one more character and .EXE.
// Files of other names that the patterns take in (DATA.AB, DATA.A, DATA, READ.EXE) are passed
// over like DATA.ABCD, even shaped as perfect books: their companion files would have no valid
// names. They sort before DATA.ABC, so listing them would open one of them first.
TEST(Discovery, OnlyBookFileNamesAreBooks) {
  const char* const short_names[] = {"DATA.A", "DATA.AB", "DATA", "READ.EXE"};
  for (bool with_book : {true, false}) {
    SCOPED_TRACE(with_book);
    ScriptedReader r;
    for (const char* name : short_names) {
      BookSpec b = BookSpec::simple(name, std::string("Short ") + name, {1});
      if (std::string(name) == "READ.EXE") b.exe_prefix = "MZ program bytes";
      write_book(r.dir.path(), b);
    }
    if (with_book) write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Valid Book", {2}));
    if (with_book) {
      r.script.check([&](const forms::Screen&) {
        EXPECT_EQ(items(r.app().window.book_list()), std::vector<std::string>{"Valid Book"});
        EXPECT_EQ(r.app().state.book.current_book_file, "DATA.ABC");
        EXPECT_EQ(r.app().state.book.footnote_file, "ABC.FOT");
      });
      // S names a mark of the open book: its companion names are valid.
      r.script.key("S").type("first").key("Enter");
    } else {
      // Nothing to read: the install dialog that a start without books opens.
      r.script.key("Esc");
    }
    RunResult res = r.run();
    EXPECT_EQ(res.exited, !with_book) << res.report;
    EXPECT_EQ(res.status, 0) << res.report;
    if (with_book) {
      EXPECT_TRUE(r.dir.exists("ABC.MRK"));
    } else {
      EXPECT_FALSE(r.app().window.shown());
    }
    EXPECT_FALSE(r.dir.exists("DAT.ERR"));
  }
}

TEST(Discovery, SeventyBooksAtMostDataNamesFirst) {
  ScriptedReader r;
  std::vector<std::string> expected;
  // Written in an order unlike the listing order; the list follows the names.
  for (int i = 35; i >= 1; --i) {
    std::string id = padded(i, 2);
    BookSpec exe = BookSpec::simple("READ" + id + ".EXE", "Program " + id, {1});
    exe.exe_prefix = std::string(700, 'x');
    write_book(r.dir.path(), exe);
    write_book(r.dir.path(), BookSpec::simple("DATA.B" + id, "Data " + id, {1}));
  }
  for (int i = 1; i <= 35; ++i) expected.push_back("Data " + padded(i, 2));
  for (int i = 1; i <= 35; ++i) expected.push_back("Program " + padded(i, 2));
  // Five more valid books and one of another version behind them: discovery stops before any
  // of them, so the old one is not logged either.
  for (int i = 36; i <= 40; ++i)
    write_book(r.dir.path(), BookSpec::simple("READ" + std::to_string(i) + ".EXE", "Late", {1}));
  BookSpec old = BookSpec::simple("READZZ.EXE", "Old", {1});
  old.data_version = 1;
  write_book(r.dir.path(), old);

  r.script.check([&](const forms::Screen&) {
    EXPECT_EQ(items(r.app().window.book_list()), expected);
    EXPECT_EQ(r.app().state.discovery.book_files[1], "DATA.B01");
    EXPECT_EQ(r.app().state.discovery.book_files[70], "READ35.EXE");
    // A book program's pages lie behind its leading bytes.
    r.app().position.open_book(36);
    r.app().position.open_chapter(1);
    r.app().position.show_page(static_cast<std::int64_t>(r.app().state.book.page_base) + 1);
    EXPECT_EQ(r.app().state.book.footnote_file, "01.FOT");
    r.ui().refresh();
    EXPECT_EQ(r.text_line(1).substr(0, generated_line(1, 1, 1).size()), generated_line(1, 1, 1));
  });
  EXPECT_FALSE(r.run().exited);
  EXPECT_FALSE(r.dir.exists("DAT.ERR"));
}

// The start-up deletes "DAT.ERR", makes and deletes "zeb.tmp", logs a book of another version
// and reads colours, comments, footnotes, marks and information files: the directory is listed
// once, and once more at most when a moment has passed after the reader's own changes, where
// another program's change could hide behind them. The reader's own creations and deletions
// update the kept listing in place.
TEST(Discovery, StartUpListsTheDirectoryOnceOrTwice) {
  ScriptedReader r;
  write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Book", {3}));
  BookSpec old = BookSpec::simple("DATA.OLD", "Old Book", {1});
  old.data_version = 1;
  write_book(r.dir.path(), old);
  for (const char* name : {"ABC.CMT", "ABC.CM2", "ABC.FOT", "ABC.MRK", "index.hyp"})
    r.dir.write_file(name, std::string(1200, '\0'));
  r.dir.write_file("DAT.ERR", "left from an earlier run\r\n");
  r.dir.write_file("def.dta", "0,3,0,7,-1\r\n");
  r.dir.write_file("INFO.UXT", "Information\r\n");
  // Long unchanged, as a library is: a listing read right after a change is read once more.
  const struct timespec an_hour_ago[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  for (const auto& entry : std::filesystem::directory_iterator(r.dir.path()))
    ASSERT_EQ(::utimensat(AT_FDCWD, entry.path().c_str(), an_hour_ago, 0), 0);
  ASSERT_EQ(::utimensat(AT_FDCWD, r.dir.path().c_str(), an_hour_ago, 0), 0);
  r.options.comment_switch = true;
  r.options.footnote_switch = true;

  long listings = -1;
  r.script.check([&](const forms::Screen&) {
    EXPECT_EQ(items(r.app().window.book_list()), std::vector<std::string>{"Book"});
    listings = r.app().directory.listings();
    // What the start-up changed is in the listing.
    EXPECT_FALSE(r.app().directory.find("zeb.tmp"));
    EXPECT_TRUE(r.app().directory.file_exists("DAT.ERR"));
  });
  EXPECT_FALSE(r.run().exited);
  EXPECT_GE(listings, 1);
  EXPECT_LE(listings, 2);
  EXPECT_NE(r.dir.read_file("DAT.ERR").find("DATA.OLD"), std::string::npos);
}

TEST(StatusLine, OneInfoHintHoweverOftenTheBooksAreScanned) {
  const std::string plain = "[ F1 - Help ]    [ Alt/M - Menu ]";
  for (bool info_files : {false, true}) {
    SCOPED_TRACE(info_files);
    ScriptedReader r;
    write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Book", {1}));
    if (info_files) {
      r.dir.write_file("INDEX.UXT", "Index\r\n");
      r.dir.write_file("12NOTES.UXT", "Notes\r\n");
    }
    std::string expected = info_files ? plain + "    [ Alt/I - Info ]" : plain;
    r.script.check([&](const forms::Screen&) {
      for (int i = 0; i < 3; ++i) r.app().books.scan_books();
      r.app().books.reload_books();
      r.ui().refresh();
      EXPECT_EQ(r.app().state.discovery.status_line, expected);
      EXPECT_EQ(r.app().window.status_text(), expected);
      // Centred in columns 20..72 of the last row of the frame.
      EXPECT_EQ(trimmed(cells(r.script.screen(), 23, 20, 72)), expected);
    });
    EXPECT_FALSE(r.run().exited);
  }
}

}  // namespace discovery_test
