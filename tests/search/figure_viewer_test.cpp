// The figure viewer: the window's size and place from the figure's text and header, its keys,
// the header rewrite in hyperflag edit mode, and the information files of the menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/figure_viewer.hpp"
#include "support/book_builder.hpp"
#include "support/scripted_reader.hpp"

namespace figure_viewer_test {

using namespace testing_support;

namespace {

// Kept apart from the text around it because a hex escape takes in every hex digit that follows:
// written as one literal, "\x10" before "5" would be read as a single, different escape. Each
// header line is a name, this byte and its value.
const std::string kMark = "\x10";

// Ends every line with CR LF, the last one too; an empty list gives an empty string.
std::string lines_of(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// Counts from 1, so for n from 10 to 99 the longest line has 14 characters, which gives the width
// of 16 expected below for 30 lines.
std::string numbered_lines(int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back("figure line " + std::to_string(i));
  return lines_of(lines);
}

// Opens the figure file FPIC with the I key.
void open_figure(ScriptedReader& r) { r.script.key("I").type("pic").key("Enter"); }

}  // namespace

// Checks both the form's own numbers and the cells drawn, so a window that is placed right but
// painted elsewhere fails too.
TEST(FigureViewer, WindowSizeAndPlace) {
  struct Case {
    const char* what;
    std::string file;
    int left, top, width, height;
    const char* first_row;  // the text area's first row as shown (UTF-8), or null
  };
  const std::string header = "ZEB" + kMark + "\r\n";
  // Width and height include the frame, one cell on each side: a longest line of 40 and five lines
  // give 42 by 7, and W 20 gives 22. Short texts do not shrink the window to fit: "hello" and
  // "line" both expect 10. A height of 2.5 counts as 2 rows, hence 4.
  const Case cases[] = {
      {"no header: grown to the text",
       lines_of({std::string(12, 'a'), std::string(40, 'b'), std::string(8, 'c'), std::string(40, 'd'), "eee"}),
       0, 0, 42, 7, "aaaaaaaaaaaa"},
      {"a fixed width cuts a longer line", header + "W" + kMark + "20\r\n" + std::string(30, 'x') + "\r\n", 0,
       0, 22, 3, "xxxxxxxxxxxxxxxxxxxx│"},
      {"top and left", header + "t" + kMark + "5\r\nL" + kMark + " 10\r\nhello\r\n", 10, 5, 10, 3, "hello"},
      {"only a header: an empty window of the size given", header + "W" + kMark + "30\r\nH" + kMark + "4\r\n",
       0, 0, 32, 6, nullptr},
      {"more than 23 lines: 23 shown", numbered_lines(30), 0, 0, 16, 25, "figure line 1"},
      {"a long line without a line end", std::string(2'000'000, 'z'), 0, 0, 82, 3, nullptr},
      {"a header in lower case", "zeb" + kMark + "junk\r\nh" + kMark + "2.5\r\nline\r\n", 0, 0, 10, 4, "line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedReader r;
    write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Figures", {2}));
    r.dir.write_file("FPIC", c.file);
    open_figure(r);
    // The steps are only queued here and take place inside run(), so the captured case and reader
    // must live until then. A failed ASSERT leaves just this lambda; the steps after it still run.
    r.script.check([&](const forms::Screen& s) {
      const search::Form5& w = r.app().figures().form5;
      ASSERT_TRUE(w.visible);
      EXPECT_EQ(w.left, c.left);
      EXPECT_EQ(w.top, c.top);
      EXPECT_EQ(w.width, c.width);
      EXPECT_EQ(w.height, c.height);
      EXPECT_EQ(cells(s, c.top, c.left, c.left), "┌");
      if (c.first_row != nullptr) {
        // The range ends on the right border, so the cut line can be compared with its "│": for
        // width 22 the columns are 1 to 21, twenty x's and the frame. The prefix is measured in
        // bytes, as "│" takes several in UTF-8.
        std::string row = cells(s, c.top + 1, c.left + 1, std::min(79, c.left + c.width - 1));
        EXPECT_EQ(row.substr(0, std::string(c.first_row).size()), c.first_row);
      }
    });
    r.script.key("Esc");
    r.script.check([&](const forms::Screen&) { EXPECT_FALSE(r.app().figures().form5.visible); });
    EXPECT_FALSE(r.run().exited);
  }
}

TEST(FigureViewer, KeysCloseTheWindowOutsideEditMode) {
  // Right is among the keys because it moves the window in edit mode; here it must close it like
  // the others.
  for (const char* key : {"Right", "Space", "x"}) {
    SCOPED_TRACE(key);
    ScriptedReader r;
    write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Figures", {2}));
    r.dir.write_file("FPIC", "drawing\r\n");
    open_figure(r);
    r.script.key(key);
    r.script.check([&](const forms::Screen&) { EXPECT_FALSE(r.app().figures().form5.visible); });
    EXPECT_FALSE(r.run().exited);
    EXPECT_EQ(r.dir.read_file("FPIC"), "drawing\r\n");
  }
}

TEST(FigureViewer, EditModeMovesTheWindowAndRewritesTheHeader) {
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> keys;
    std::string expected;  // the file afterwards
  };
  const std::string header = "ZEB" + kMark + "\r\nL" + kMark + "10\r\nT" + kMark + "5\r\nW" + kMark +
                             "20\r\nH" + kMark + "5\r\n";
  // The moves start from L 10 and T 5: three times Right gives 13, once Down gives 6. The rewrite
  // puts the lines in its own order, T, L, H, W, whatever order the file had.
  const std::string rewritten = "ZEB" + kMark + "\r\nT" + kMark + "6\r\nL" + kMark + "13\r\nH" + kMark +
                                "5\r\nW" + kMark + "20\r\n";
  // The 30 lines are more than the window's 5 rows, so a rewrite that saved only what is shown
  // would lose text. In the Esc case the window has already moved, yet nothing may be written.
  const Case cases[] = {
      {"Right three times, Down, Enter: every line kept", header + numbered_lines(30),
       {"Right", "Right", "Right", "Down", "Enter"}, rewritten + numbered_lines(30)},
      {"Esc leaves the file as it was", header + "text\r\n", {"Right", "Esc"}, header + "text\r\n"},
      {"a header alone", header, {"Right", "Right", "Right", "Down", "Enter"}, rewritten},
      {"other keys do nothing", header + "text\r\n", {"x", "Space", "Right", "Right", "Right", "Down", "Enter"},
       rewritten + "text\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedReader r;
    r.options.hyperflag_edit = true;
    write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Figures", {2}));
    r.dir.write_file("FPIC", c.file);
    open_figure(r);
    for (const std::string& k : c.keys) r.script.key(k);
    // Both endings, Enter and Esc, close the window, so this holds for each case.
    r.script.check([&](const forms::Screen&) { EXPECT_FALSE(r.app().figures().form5.visible); });
    EXPECT_FALSE(r.run().exited);
    EXPECT_EQ(r.dir.read_file("FPIC"), c.expected);
    EXPECT_EQ(r.app().state.search.result_code.value(), 0);
  }
}

// The menu path leaves result code 3 while the window is open, whereas the edit cases above end
// with 0.
TEST(FigureViewer, InformationFileFromTheMenu) {
  ScriptedReader r;
  write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Figures", {2}));
  r.dir.write_file("README.UXT", "Read me first\r\n");
  r.script.keys({"Alt+I", "Enter"});
  r.script.check([&](const forms::Screen&) {
    EXPECT_TRUE(r.app().figures().form5.visible);
    EXPECT_NE(r.screen_text().find("Read me first"), std::string::npos) << r.screen_text();
    EXPECT_EQ(r.app().state.search.result_code.value(), 3);
  });
  r.script.click(3, 1);  // a click on the window closes it
  r.script.check([&](const forms::Screen&) { EXPECT_FALSE(r.app().figures().form5.visible); });
  EXPECT_FALSE(r.run().exited);
}

}  // namespace figure_viewer_test
