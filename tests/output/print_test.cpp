// Print Screen and Print: the 24-line screen copy, the left offset, the printer error dialog,
// the result bar's print request, and stopping a Print between pages.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "os/write_faults.hpp"
#include "output_support.hpp"
#include "search/search.hpp"

namespace print_test {

using namespace testing_support;
using namespace output_test;

namespace {

const std::string kDashes(60, '-');

// The screen copy of page `page` of chapter `chapter` of a generated book.
std::vector<std::string> screen_copy(const std::string& heading, const std::string& chapter_label,
                                     const std::string& page_label, int chapter, int page,
                                     int offset) {
  std::vector<std::string> lines = {heading, kPrintedTime, "Chapter -> " + chapter_label,
                                    "Page ----> " + page_label, kDashes};
  append(lines, page_lines(chapter, page, offset));
  lines.push_back(kDashes);
  return lines;
}

// Print from the Functions menu, answering the offset question with `answer`.
void print_book(ScriptedReader& r, const std::string& answer) {
  r.script.keys({"Alt+F", "P", "Backspace", "Backspace"}).type(answer).key("Enter");
}

}  // namespace

TEST(PrintScreen, CopiesThePageWithItsHeading) {
  for (const char* key : {"F2", "L"}) {
    SCOPED_TRACE(key);
    ScriptedReader r;
    print_to_file(r);
    write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Birds", {3, 2}));
    r.script.key(key);
    r.run();
    EXPECT_EQ(crlf_lines(r.dir.read_file(kPrinterFile)),
              screen_copy("Birds - Chapter 1", "01", "01", 1, 1, 0));
    EXPECT_FALSE(r.app().window.progress_shown());
  }
}

TEST(Print, TheOffsetAnswer) {
  struct Case {
    const char* answer;
    int offset;
  };
  const Case cases[] = {{"75", 60}, {"7.6", 8}, {"2.5", 2}, {"3.5", 4},
                        {"abc", 0}, {"-5", 0},  {"", -1}};  // -1: nothing but the empty line
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ScriptedReader r;
    print_to_file(r);
    write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Birds", {1, 1}));
    print_book(r, c.answer);
    r.run();
    std::vector<std::string> expected = {""};
    if (c.offset >= 0) {
      append(expected, page_lines(1, 1, c.offset));
      append(expected, page_lines(2, 1, c.offset));
    }
    EXPECT_EQ(crlf_lines(r.dir.read_file(kPrinterFile)), expected);
    EXPECT_EQ(r.app().state.output.print_left_offset, c.offset >= 0 ? c.offset : 0);
  }
}

TEST(Print, ALaterPrintScreenIndentsOnlyThePageLines) {
  ScriptedReader r;
  print_to_file(r);
  write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Birds", {1}));
  r.script.keys({"Alt+F", "P", "Enter"});  // the offered 10
  r.script.check([&](const forms::Screen&) { r.dir.write_file(kPrinterFile, ""); });
  r.script.key("F2");
  r.run();
  EXPECT_EQ(crlf_lines(r.dir.read_file(kPrinterFile)),
            screen_copy("Birds - Chapter 1", "01", "01", 1, 1, 10));
}

// The printer fails at the fourth line of the copy; the user answers the dialog after it has
// been switched on again (Retry) or gives up (Abort).
TEST(PrintScreen, APrinterErrorAsksAbortRetryIgnore) {
  struct Case {
    const char* answer;
    std::size_t lines;  // of the copy that reach the printer
  };
  for (const Case c : {Case{"R", 24}, Case{"A", 3}, Case{"I", 3}}) {
    SCOPED_TRACE(c.answer);
    ScriptedReader r;
    print_to_file(r);
    write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Birds", {2}));
    const std::vector<std::string> copy = screen_copy("Birds - Chapter 1", "01", "01", 1, 1, 0);
    std::size_t three_lines = 0;
    for (int i = 0; i < 3; ++i) three_lines += copy[static_cast<std::size_t>(i)].size() + 2;
    std::optional<os::testing::FailWritesAfter> switched_off;
    r.script.check([&](const forms::Screen&) { switched_off.emplace(three_lines, EIO); });
    r.script.key("F2");
    r.script.check([&](const forms::Screen& s) {
      EXPECT_TRUE(on_screen(r, "Printer Error"));
      EXPECT_TRUE(on_screen(r, "Abort"));
      EXPECT_TRUE(on_screen(r, "Retry"));
      EXPECT_TRUE(on_screen(r, "Ignore"));
      // The progress label, row 23 from column 2, 16 wide.
      EXPECT_EQ(cells(s, 23, 2, 17), padded("..Printing...", 16));
      switched_off.reset();
    });
    r.script.key(c.answer);
    r.run();
    EXPECT_EQ(crlf_lines(r.dir.read_file(kPrinterFile)),
              std::vector<std::string>(copy.begin(), copy.begin() + static_cast<long>(c.lines)));
    EXPECT_FALSE(r.app().window.progress_shown());
  }
}

// The result bar's p prints the hit's page (the search has set the heading) while its own
// "Prnt" button is hidden: a printer that fails at the first line holds the picture there. The
// bar is back as it was afterwards.
TEST(PrintScreen, PFromTheResultBar) {
  ScriptedReader r;
  print_to_file(r);
  BookSpec book = BookSpec::simple("DATA.ABC", "Birds", {1, 2});
  book.chapters[1].page_lines = {{}, {"a needle here"}};
  write_book(r.dir.path(), book);
  std::optional<os::testing::FailWritesAfter> switched_off;
  r.script.key("F").type("needle").key("Enter");
  r.script.check([&](const forms::Screen&) {
    ASSERT_TRUE(r.app().search().form1.visible);
    EXPECT_TRUE(on_screen(r, "Prnt"));
    switched_off.emplace(0, EIO);
  });
  r.script.key("p");
  r.script.check([&](const forms::Screen&) {
    EXPECT_TRUE(on_screen(r, "Printer Error"));
    EXPECT_FALSE(on_screen(r, "Prnt"));
    EXPECT_TRUE(on_screen(r, "Disk"));
    switched_off.reset();
  });
  r.script.key("R");
  r.script.check([&](const forms::Screen&) {
    EXPECT_TRUE(r.app().search().form1.visible);
    EXPECT_TRUE(r.app().search().form1.Command3->visible);
  });
  r.script.key("q");
  r.run();
  std::vector<std::string> printed = crlf_lines(r.dir.read_file(kPrinterFile));
  ASSERT_EQ(printed.size(), 24u);
  EXPECT_EQ(printed[0], "Birds - Chapter 2");
  EXPECT_EQ(printed[2], "Chapter -> 02");
  EXPECT_EQ(printed[5], padded("a needle here"));
  for (const std::string& line : printed) EXPECT_EQ(line.find("Prnt"), std::string::npos);
}

// Esc on "Esc - Stop" while the book prints: the page in progress is finished, no further page
// is printed, and the reader is back on the book. The checks look at the counter of three
// pages in a row; the Esc arrives at the page after the last of them.
TEST(Print, EscStopsAtTheNextPage) {
  ScriptedReader r;
  print_to_file(r);
  write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Birds", {10}));
  // One step per page of the busy loop: each look for input moves the script's clock on by as
  // much as a step takes to arrive.
  r.script.poll_step = std::chrono::milliseconds(1);
  r.script.step_delay = std::chrono::milliseconds(1);
  std::vector<int> counted;
  print_book(r, "0");
  for (int i = 0; i < 3; ++i) {
    if (i > 0) r.script.wait(std::chrono::milliseconds(1));
    r.script.check([&](const forms::Screen&) {
      // The focus is on the reader window's "Esc - Stop" button, which is shown.
      const forms::Control* focused = r.ui().focused();
      ASSERT_NE(focused, nullptr);
      EXPECT_NE(dynamic_cast<const forms::CommandButton*>(focused), nullptr);
      EXPECT_EQ(focused->caption, "Esc - Stop");
      EXPECT_EQ(focused->form(), &r.app().window.form());
      EXPECT_TRUE(focused->visible);
      const std::string progress = r.app().window.progress_text();
      ASSERT_EQ(progress.substr(0, 7), "Page-\x10 ");
      counted.push_back(std::stoi(progress.substr(7)));
    });
  }
  r.script.busy_key("Esc");
  r.run();
  ASSERT_EQ(counted.size(), 3u);
  EXPECT_EQ(counted[1], counted[0] + 1);
  EXPECT_EQ(counted[2], counted[0] + 2);
  // The counter starts at 0 for the printer: the last page counted is page counted[2] + 1,
  // printed in full before the Esc was seen.
  std::vector<std::string> expected = {""};
  for (int page = 1; page <= counted[2] + 1; ++page) append(expected, page_lines(1, page));
  EXPECT_LT(counted[2] + 1, 10);
  const std::vector<std::string> printed = crlf_lines(r.dir.read_file(kPrinterFile));
  EXPECT_EQ(printed.size(), expected.size());
  EXPECT_EQ(printed, expected);
  EXPECT_FALSE(on_screen(r, "Esc - Stop"));  // the button has gone
  EXPECT_FALSE(r.app().state.output.print_to_printer);
  EXPECT_FALSE(r.app().state.output.stop_requested);
  EXPECT_FALSE(r.app().window.in_chapter_select_mode());
  EXPECT_EQ(r.app().window.selected_page(), 0);
  EXPECT_EQ(r.text_line(1), padded(generated_line(1, 1, 1)));
}

}  // namespace print_test
