// The book list: opening another book, leaving the list, and removing a book from the
// directory with what goes with it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/book_builder.hpp"
#include "support/scripted_reader.hpp"

namespace book_list_test {

using namespace testing_support;

namespace {

constexpr int kFirstBookRow = 5;  // the book list's first entry, inside its border

bool on_screen(const ScriptedReader& r, const std::string& text) {
  return r.screen_text().find(text) != std::string::npos;
}

// The title line as shown: row 2, columns 16..77, centred.
std::string title_line(const ScriptedReader& r) { return cells(r.script.screen(), 2, 16, 77); }
std::string centred_title(const std::string& title) {
  return forms::fit_text(title, 62, forms::Align::centre);
}

// Alpha (DATA.ABC, 3 pages) and Delta (DATA.DEF, 4 pages), listed in that order.
void two_books(ScriptedReader& r) {
  write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Alpha", {3}));
  write_book(r.dir.path(), BookSpec::simple("DATA.DEF", "Delta", {4}));
}

}  // namespace

TEST(BookList, OpenOrLeave) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;  // after F6
    int click_row;                  // 0: no click; below 0: on the page list, at that row
    int button;
    const char* book;
    int page;  // after a Down in the page list that follows
  };
  const Case cases[] = {
      {"Enter opens the selected book", {"Down", "Enter"}, 0, 0, "Delta", 2},
      {"End and Enter", {"End", "Enter"}, 0, 0, "Delta", 2},
      {"Enter on the open book opens it afresh", {"Down", "Up", "Enter"}, 0, 0, "Alpha", 2},
      {"Esc leaves the open book as it was", {"Down", "Esc"}, 0, 0, "Alpha", 3},
      {"the left button opens the book clicked", {}, kFirstBookRow + 1, 1, "Delta", 2},
      {"the right button leaves", {"Down"}, kFirstBookRow + 1, 2, "Alpha", 3},
      {"a click on the page list leaves", {"Down"}, -5, 1, "Alpha", 3},  // page 2 of the list
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedReader r;
    two_books(r);
    r.script.keys({"Down", "T", "F6"});
    r.script.check([&](const forms::Screen&) {
      EXPECT_EQ(r.app().state.page.line_marker, 0);
      EXPECT_TRUE(on_screen(r, "Delta")) << r.screen_text();
    });
    for (const std::string& k : c.keys) r.script.key(k);
    if (c.click_row > 0) r.script.click(30, c.click_row, c.button);
    if (c.click_row < 0) r.script.click(11, -c.click_row, c.button);
    r.script.check([&](const forms::Screen&) {
      EXPECT_FALSE(r.app().window.book_list().visible);
      EXPECT_FALSE(on_screen(r, "Exit Program"));
    });
    r.script.key("Down");
    EXPECT_FALSE(r.run().exited);
    const reader::ReaderWindow& w = r.app().window;
    EXPECT_EQ(title_line(r), centred_title(std::string(c.book) + " - Chapter 1"));
    EXPECT_EQ(r.app().state.book.current_book_file,
              std::string(c.book) == "Alpha" ? "DATA.ABC" : "DATA.DEF");
    EXPECT_EQ(w.selected_page(), c.page - 1);
    EXPECT_EQ(r.text_line(1).substr(0, 23), generated_line(1, c.page, 1));
    EXPECT_TRUE(w.page_list_focused());
  }
}

TEST(BookList, RemoveAskedAndCancelled) {
  ScriptedReader r;
  two_books(r);
  r.dir.write_file("ABC.MRK", "marks");
  r.script.keys({"F6", "Del"});
  r.script.check([&](const forms::Screen&) {
    EXPECT_TRUE(on_screen(r, "Do you Want to Remove")) << r.screen_text();
    EXPECT_TRUE(on_screen(r, "File ─► DATA.ABC"));
    EXPECT_TRUE(on_screen(r, "Cancel"));
  });
  r.script.key("Esc");
  EXPECT_FALSE(r.run().exited);
  EXPECT_TRUE(r.dir.exists("DATA.ABC"));
  EXPECT_TRUE(r.dir.exists("ABC.MRK"));
  EXPECT_EQ(r.app().window.book_count(), 2);
  EXPECT_EQ(r.app().state.book.current_book_file, "DATA.ABC");
  EXPECT_TRUE(r.app().window.book_list().visible);  // the list stays for another choice
  EXPECT_EQ(r.ui().focused(), &r.app().window.book_list());
}

TEST(BookList, RemovedBookTakesItsMarksOnly) {
  ScriptedReader r;
  two_books(r);
  for (const char* name : {"ABC.MRK", "ABC.HRK", "ABC.CMT", "ABC.FOT", "ABC.CFT", "DEF.MRK",
                           "DEF.HRK", "OLD.TMP", "zeb2.tmp"})
    r.dir.write_file(name, std::string(name) == "ABC.CFT" ? "0\r\n" : "x");
  r.script.keys({"F6", "Enter"});  // open Alpha again: the list's entry 1 is selected
  r.script.keys({"F6", "Del", "Enter"});
  EXPECT_FALSE(r.run().exited);
  for (const char* gone : {"DATA.ABC", "ABC.MRK", "ABC.HRK", "OLD.TMP", "zeb2.tmp"})
    EXPECT_FALSE(r.dir.exists(gone)) << gone;
  for (const char* kept : {"ABC.CMT", "ABC.FOT", "ABC.CFT", "DATA.DEF", "DEF.MRK", "DEF.HRK"})
    EXPECT_TRUE(r.dir.exists(kept)) << kept;
  const reader::ReaderWindow& w = r.app().window;
  EXPECT_EQ(w.book_count(), 1);
  EXPECT_EQ(r.app().state.book.current_book_file, "DATA.DEF");
  EXPECT_EQ(title_line(r), centred_title("Delta - Chapter 1"));
  EXPECT_EQ(w.page_count(), 4);
  EXPECT_FALSE(r.ui().forms_hidden());
}

// With no book file left the program says so and ends; with only files that are not books it
// ends without saying so.
TEST(BookList, RemovingTheOnlyBookEndsTheProgram) {
  struct Case {
    const char* left;  // a file left in the directory, or none
    bool says_no_data;
  };
  for (const Case& c : {Case{nullptr, true}, Case{"DATA.BAD", false}, Case{"READ1.EXE", false},
                        Case{"DATA.OLD", false}}) {
    SCOPED_TRACE(c.left ? c.left : "nothing left");
    ScriptedReader r;
    write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Alpha", {2}));
    if (c.left != nullptr && std::string(c.left) == "DATA.OLD") {
      BookSpec old = BookSpec::simple("DATA.OLD", "Old", {1});
      old.data_version = 1;
      write_book(r.dir.path(), old);
    } else if (c.left != nullptr) {
      r.dir.write_file(c.left, "not a book");
    }
    r.script.keys({"F6", "Del", "Enter"});
    if (c.says_no_data) {
      r.script.check([&](const forms::Screen&) {
        EXPECT_TRUE(on_screen(r, "No DATA.*")) << r.screen_text();
      });
      r.script.key("Enter");
    }
    RunResult res = r.run();
    EXPECT_TRUE(res.exited) << r.screen_text();
    EXPECT_EQ(res.status, 0);
    EXPECT_FALSE(r.dir.exists("DATA.ABC"));
    if (c.left != nullptr) {
      EXPECT_TRUE(r.dir.exists(c.left));
    }
  }
}

}  // namespace book_list_test
