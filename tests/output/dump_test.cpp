// Book Dump: every page of the open book into a text file named after it, the question before,
// the page counter meanwhile, the book opened again afterwards, and a full disk.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "os/write_faults.hpp"
#include "output_support.hpp"
#include "text/strings.hpp"

namespace dump_test {

using namespace testing_support;
using namespace output_test;

namespace {

void book_dump(ScriptedReader& r) {
  r.script.keys({"Alt+F", "B"});
}

// Checks of the page counter at `pages` pages in a row of a long operation: each check waits
// for the next page (a wait of one step of the busy loop), and a harmless busy step at the end
// makes them belong to the busy loop.
void count_pages(ScriptedReader& r, int pages, std::vector<std::string>& shown) {
  // Each look for input of the busy loop moves the script's clock on by as much as a step
  // takes to arrive: one page per step.
  r.script.poll_step = std::chrono::milliseconds(1);
  r.script.step_delay = std::chrono::milliseconds(1);
  for (int i = 0; i < pages; ++i) {
    if (i > 0) r.script.wait(std::chrono::milliseconds(1));
    r.script.check(
        [&](const forms::Screen&) { shown.push_back(r.app().window.progress_text()); });
  }
  r.script.busy_release(79, 24);
}

}  // namespace

TEST(BookDump, WritesEveryPageAndCountsThem) {
  ScriptedReader r;
  // Chapters with tags, so the tag beside the title line is seen while it is shown.
  BookSpec book = BookSpec::simple("DATA.ABC", "Birds", {3, 2});
  book.chapters[0].tag12 = "AB1";
  book.chapters[1].tag12 = "AB2";
  write_book(r.dir.path(), book);
  r.script.keys({"Down", "Down"});  // away from the first page
  book_dump(r);
  r.script.check([&](const forms::Screen&) {
    EXPECT_TRUE(on_screen(r, "Will write entire book"));
    EXPECT_TRUE(on_screen(r, "to ABC.TXT"));
  });
  r.script.key("Enter");
  std::vector<std::string> shown;
  // The first pass of the busy loop gives the timers their turn and looks for no input: the
  // counter is seen from the second page on.
  count_pages(r, 4, shown);
  r.run();
  std::vector<std::string> expected;
  for (int page = 1; page <= 3; ++page) append(expected, page_lines(1, page));
  for (int page = 1; page <= 2; ++page) append(expected, page_lines(2, page));
  EXPECT_EQ(crlf_lines(r.dir.read_file("ABC.TXT")), expected);
  EXPECT_EQ(expected.size(), 90u);
  EXPECT_EQ(shown, (std::vector<std::string>{"Page-\x10  2", "Page-\x10  3", "Page-\x10  4",
                                             "Page-\x10  5"}));
  // The after-steps: the book opened again on its first page.
  reader::ReaderWindow& w = r.app().window;
  EXPECT_FALSE(w.progress_shown());
  // The chapter tag's place left of the title line (row 2, columns 14 to 16) is blank again.
  EXPECT_EQ(cells(r.script.screen(), 2, 14, 16), "   ");
  EXPECT_FALSE(w.book_list().visible);
  EXPECT_EQ(w.selected_page(), 0);
  EXPECT_EQ(text::trim(cells(r.script.screen(), 2, 16, 77)), "Birds - Chapter 1");
  EXPECT_EQ(r.text_line(1), padded(generated_line(1, 1, 1)));
  EXPECT_TRUE(w.page_list_focused());
  EXPECT_FALSE(r.app().state.output.stop_requested);
}

TEST(BookDump, TheNameOfTheTextFile) {
  struct Case {
    const char* book;
    const char* text_file;
  };
  for (const Case c : {Case{"DATA.ABC", "ABC.TXT"}, Case{"READLAW1.EXE", "READLAW1.TXT"}}) {
    SCOPED_TRACE(c.book);
    ScriptedReader r;
    write_book(r.dir.path(), BookSpec::simple(c.book, "Laws", {2}));
    book_dump(r);
    r.script.check(
        [&](const forms::Screen&) { EXPECT_TRUE(on_screen(r, std::string("to ") + c.text_file)); });
    r.script.key("Esc");  // Cancel
    r.run();
    EXPECT_FALSE(r.dir.exists(c.text_file));
    EXPECT_TRUE(r.app().window.page_list_focused());
  }
}

// The disk fills up during the dump: the earlier ABC.TXT stays as it was, no temporary file is
// left, the user is told, and the book is opened again as after any dump.
TEST(BookDump, AFullDiskKeepsTheEarlierFile) {
  ScriptedReader r;
  write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Birds", {3, 2}));
  r.dir.write_file("ABC.TXT", "an earlier dump\r\n");
  std::optional<os::testing::FailWritesAfter> full;
  r.script.check([&](const forms::Screen&) { full.emplace(2000, ENOSPC); });
  book_dump(r);
  r.script.key("Enter");
  r.script.check([&](const forms::Screen&) {
    EXPECT_TRUE(on_screen(r, "ABC.TXT was not written: Disk full"));
    EXPECT_TRUE(on_screen(r, "The earlier ABC.TXT is unchanged."));
    full.reset();
  });
  r.script.key("Enter");
  r.run();
  EXPECT_EQ(r.dir.read_file("ABC.TXT"), "an earlier dump\r\n");
  EXPECT_EQ(leftovers(r.dir), std::vector<std::string>{});
  EXPECT_FALSE(r.app().window.progress_shown());
  EXPECT_EQ(r.text_line(1), padded(generated_line(1, 1, 1)));
}

}  // namespace dump_test
