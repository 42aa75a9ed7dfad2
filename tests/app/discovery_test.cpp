// Book discovery at start-up: which files become books and in what order, the chapter and page
// lists a book gives, "DAT.ERR" for books of another data version, and the status line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/book_builder.hpp"
#include "support/scripted_reader.hpp"

using namespace testing_support;

namespace {

std::vector<std::string> items(const forms::ListBox& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.count(); ++i) out.push_back(list.item(i));
  return out;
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
    r.script.check([&](const forms::Screen&) {
      reader::Form2& f = r.app().form2();
      EXPECT_EQ(items(*f.List3), c.expected);
      EXPECT_EQ(f.Label23->caption, c.label23);
      EXPECT_EQ(f.List3->width, titles.size() < 100 ? 6 : 7);
      // The last entry stands for the last chapter record in the file.
      r.app().reader.open_chapter(f.List3->count());
      EXPECT_EQ(
          std::string(records::ConstChapterRecord(r.app().directory_buffer).chapter_title()),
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
    r.script.check([&](const forms::Screen&) {
      reader::Form2& f = r.app().form2();
      EXPECT_EQ(items(*f.List1), numbers(1, c.pages, c.pages > 99 ? 3 : 2));
      EXPECT_EQ(f.Label24->caption, " " + std::to_string(c.pages));
      EXPECT_EQ(f.List1->width, c.width);
      EXPECT_EQ(f.VScroll1->left, c.scroll_left);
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
    EXPECT_EQ(items(*r.app().form2().List2),
              (std::vector<std::string>{"Valid Book", "Lower Case On Disk"}));
    EXPECT_EQ(r.app().current_book_file, "DATA.ABC");
  });
  EXPECT_FALSE(r.run().exited);
  // Four items in zones of 14 columns; the versions as numbers with blanks around them.
  EXPECT_EQ(r.dir.read_file("DAT.ERR"), "Dataversion    2            DATA.XYZ       1 \r\n");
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
    reader::Form2& f = r.app().form2();
    EXPECT_EQ(items(*f.List2), expected);
    EXPECT_EQ(r.app().book_files[1], "DATA.B01");
    EXPECT_EQ(r.app().book_files[70], "READ35.EXE");
    // A book program's pages lie behind its leading bytes.
    r.app().books.open_book(36);
    r.app().reader.open_chapter(1);
    r.app().reader.show_page(static_cast<std::int64_t>(r.app().page_base) + 1);
    EXPECT_EQ(r.app().footnote_file, "01.FOT");
    EXPECT_EQ(f.line[1]->caption.substr(0, generated_line(1, 1, 1).size()),
              generated_line(1, 1, 1));
  });
  EXPECT_FALSE(r.run().exited);
  EXPECT_FALSE(r.dir.exists("DAT.ERR"));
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
      EXPECT_EQ(r.app().status_line, expected);
      EXPECT_EQ(r.app().form2().Label25->caption, expected);
      // Centred in columns 20..72 of the last row of the frame.
      EXPECT_EQ(trimmed(cells(r.script.screen(), 23, 20, 72)), expected);
    });
    EXPECT_FALSE(r.run().exited);
  }
}
