// The chart viewer: the chart found by its name in the index of "master.crt", the window's
// layout, the cursor moved by keys and the mouse over the navigator, the pages placed by their
// cell numbers, damaged chart files, and the viewer opened from a chart link.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "records/chart_file.hpp"
#include "screens/chart_viewer.hpp"
#include "support/book_builder.hpp"
#include "support/chart_builder.hpp"
#include "support/scripted_reader.hpp"
#include "support/text_helpers.hpp"
#include "text/strings.hpp"

namespace chart_viewer_test {

using namespace testing_support;

namespace {

using text::trim;

using PageSpec = ChartPageSpec;

// Each index pair is a chart's first page and its name; the page counts from 1 in the order of
// `pages`, so {1, "VABC"} starts the chart at the first page listed. A pointer is given just by
// the damaged-file cases.
std::string master_crt(const std::vector<PageSpec>& pages,
                       const std::vector<std::pair<float, std::string>>& index,
                       std::optional<float> pointer = {}) {
  return chart_file_bytes(pages, index, pointer);
}

// One chart VABC of four pages in cells 1, 12, 45 (no content) and 100; a fifth page in the
// file, cell 2, belongs to no chart.
std::string four_page_chart() {
  // The last two numbers of the first page are its own page number and the count of extra pages
  // that follow it: 1 + 3 gives the chart four pages, which leaves the fifth outside. The two
  // numbers after a cell number are the column and row of its mark, from 0: cell 12 is marked at
  // 1, 1 and cell 100 at 9, 9. The 0 after "no content" makes that page an empty one.
  return master_crt({{1, 0, 0, "first page", -1, 1, 3},
                     {12, 1, 1, "cell twelve"},
                     {45, 4, 4, "no content", 0},
                     {100, 9, 9, "last cell"},
                     {2, 2, 0, "not in the chart"}},
                    {{1, "VOTHER"}, {1, "VABC"}});
}

// The navigator's 10 rows as shown.
std::vector<std::string> navigator(const forms::Screen& s) {
  // Grid column c, row r stands at screen cell 4 + c, 8 + r, so the grid covers columns 4 to 13
  // and rows 8 to 17; the borders and the letters and digits around it are left out.
  std::vector<std::string> rows;
  for (int y = 0; y < 10; ++y) rows.push_back(cells(s, 8 + y, 4, 13));
  return rows;
}

ScriptedReader& chart_book(ScriptedReader& r, const std::string& chart) {
  BookSpec book = BookSpec::simple("DATA.ABC", "Charts", {2});
  book.chapters[0].page_lines = {{"\x04Vabc] the chart"}};
  write_book(r.dir.path(), book);
  r.dir.write_file("master.crt", chart);
  return r;
}

// Line 1 of the book's page as shown.
const std::string kLinkLine = pad("♦Vabc] the chart", 62);

// Only queues the keys: V asks for a name, which is typed and entered. Nothing happens until
// run_all plays the script.
void open_chart(ScriptedReader& r, const std::string& name) { r.script.key("V").type(name).key("Enter"); }

// Plays the queued script, checks included, so it comes last in each test, after the lambdas have
// been queued.
void run_all(ScriptedReader& r) {
  RunResult res = r.run();
  EXPECT_FALSE(res.exited) << res.report;
  // Steps left over would mean that their checks never ran, and the test could pass without having
  // tested them.
  EXPECT_EQ(r.script.remaining(), 0u) << r.screen_text();
}

}  // namespace

TEST(ChartViewer, FoundByNameAndLaidOut) {
  // The index holds "VABC". The name is found without its leading V, in lower case and with blanks
  // after it.
  for (const char* name : {"abc", "vabc", "VABC  "}) {
    SCOPED_TRACE(name);
    ScriptedReader r;
    chart_book(r, four_page_chart());
    open_chart(r, name);
    r.script.check([&](const forms::Screen& s) {
      ASSERT_TRUE(r.app().charts().form13.visible) << r.screen_text();
      EXPECT_EQ(s.get(0, 0).back, 3);  // cyan
      EXPECT_EQ(r.text_line(1), pad("first page"));
      EXPECT_EQ(trim(cells(s, 2, 16, 77)), "Title fir");
      EXPECT_EQ(cells(s, 4, 3, 14), "     Caption");
      EXPECT_EQ(cells(s, 23, 16, 27), "2           ");
      EXPECT_EQ(trim(cells(s, 23, 28, 77)), "Use Arrow Keys / Esc = Exit");
      EXPECT_EQ(cells(s, 6, 3, 13), " ABCDEFGHIJ");
      EXPECT_EQ(cells(s, 19, 3, 13), " ABCDEFGHIJ");
      // Column 2 holds the last digit of each row number, so row 10 adds a 0 here; its 1 stands
      // alone in column 1 and is checked next.
      std::string digits;
      for (int y = 8; y <= 17; ++y) digits += cells(s, y, 2, 2);
      EXPECT_EQ(digits, "1234567890");
      EXPECT_EQ(cells(s, 17, 1, 2), "10");
      // The cursor starts on cell 1 and covers the mark there. Cell 45 at column 4, row 4 keeps
      // its cross although its page has no content, and the fifth page's mark at 2, 0 must not
      // appear.
      std::vector<std::string> shown = navigator(s);
      EXPECT_EQ(shown[0], "█         ");
      EXPECT_EQ(shown[1], " ┼        ");
      EXPECT_EQ(shown[4], "    ┼     ");
      EXPECT_EQ(shown[9], "         ┼");
    });
    r.script.key("Esc").check([&](const forms::Screen&) {
      EXPECT_FALSE(r.app().charts().form13.visible);
      EXPECT_EQ(r.text_line(1), kLinkLine);  // the page again
      EXPECT_FALSE(r.app().state.output.stop_requested);
    });
    run_all(r);
  }
}

TEST(ChartViewer, AnUnknownNameClosesWithoutAMessage) {
  ScriptedReader r;
  chart_book(r, four_page_chart());
  open_chart(r, "xyz");
  r.script.check([&](const forms::Screen&) {
    EXPECT_FALSE(r.app().charts().form13.visible);
    // A message box would hold the focus, so focus on the page list shows that the unknown name
    // was dropped silently.
    EXPECT_TRUE(r.app().window.page_list_focused());  // no box waits for an answer
    EXPECT_EQ(r.text_line(1), kLinkLine);
    EXPECT_FALSE(r.app().state.output.stop_requested);
  });
  run_all(r);
}

TEST(ChartViewer, KeysMoveTheCursorAroundTheGrid) {
  struct Case {
    std::vector<std::string> keys;
    int column, row;
  };
  // The cursor starts at 0, 0 and wraps at the edges within its own row or column: Up from row 0
  // gives row 9, Left from column 0 gives column 9, and Right after End returns to column 0 of the
  // same row. The keys of the last case leave it where it is.
  const Case cases[] = {
      {{"Up"}, 0, 9},          {{"Up", "Down"}, 0, 0},    {{"Left"}, 9, 0},
      {{"End"}, 9, 0},         {{"End", "Right"}, 0, 0},  {{"End", "Home"}, 0, 0},
      {{"Right", "Down"}, 1, 1}, {{"E", "x", "Space"}, 0, 0},
  };
  for (const Case& c : cases) {
    std::string keys;
    for (const std::string& k : c.keys) keys += k + " ";
    SCOPED_TRACE(keys);
    ScriptedReader r;
    chart_book(r, four_page_chart());
    open_chart(r, "abc");
    for (const std::string& k : c.keys) r.script.key(k);
    r.script.check([&](const forms::Screen& s) {
      const screens::ChartViewer& v = r.app().charts();
      ASSERT_TRUE(v.form13.visible);
      EXPECT_EQ(v.chart_column(), c.column);
      EXPECT_EQ(v.chart_row(), c.row);
      EXPECT_EQ(cells(s, 8 + c.row, 4 + c.column, 4 + c.column), "█");
    });
    run_all(r);
  }
}

// Cell n stands at column (n - 1) % 10, row (n - 1) / 10: cell 12 is reached by Right and Down,
// cell 45 by four of each. Up from cell 1 wraps to row 9, column 0, which is 9 * 10 + 1 = cell 91.
TEST(ChartViewer, PagesStandInTheCellsTheirNumbersGive) {
  struct Case {
    std::vector<std::string> keys;
    const char* line;  // line 1 shown; null: an empty page area without title
  };
  const Case cases[] = {
      {{}, "first page"},
      {{"Right", "Down"}, "cell twelve"},
      {{"Up"}, nullptr},                   // cell 91: no page
      {{"Right"}, nullptr},                // cell 2: a page of the file, not of the chart
      {{"Down", "Down", "Down", "Down", "Right", "Right", "Right", "Right"}, nullptr},  // no content
      {{"Up", "Left"}, "last cell"},
  };
  for (const Case& c : cases) {
    std::string keys;
    for (const std::string& k : c.keys) keys += k + " ";
    SCOPED_TRACE(keys);
    ScriptedReader r;
    chart_book(r, four_page_chart());
    open_chart(r, "abc");
    for (const std::string& k : c.keys) r.script.key(k);
    r.script.check([&](const forms::Screen& s) {
      // The page without content still counts among the four, though its cell shows nothing; the
      // fifth page of the file does not.
      EXPECT_EQ(r.app().charts().chart().pages.size(), 4u);
      EXPECT_EQ(r.text_line(1), pad(c.line != nullptr ? c.line : ""));
      // Checked along with the line, so that a title left over from the cell before would be
      // noticed on an empty one.
      bool titled = !trim(cells(s, 2, 16, 77)).empty();
      EXPECT_EQ(titled, c.line != nullptr);
    });
    run_all(r);
  }
}

TEST(ChartViewer, NavigatorClicks) {
  struct Case {
    int col, row;  // screen cell
    int column, chart_row;
    bool open;
  };
  // A click's grid position is its screen cell less 4 across and 8 down. A border click falls one
  // outside and is drawn back to the edge: row 7 gives -1, taken as 0, and column 14 gives 10,
  // taken as 9.
  const Case cases[] = {
      {4 + 5, 7, 5, 0, true},    // the top border: Y = -1
      {14, 8 + 3, 9, 3, true},   // the right border: X = 10
      {4 + 2, 8 + 6, 2, 6, true},
      {40, 10, 0, 0, false},     // the page closes the viewer
      {50, 23, 0, 0, false},     // and so does the key legend
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.col) + "," + std::to_string(c.row));
    ScriptedReader r;
    chart_book(r, four_page_chart());
    open_chart(r, "abc");
    r.script.click(c.col, c.row);
    r.script.check([&](const forms::Screen& s) {
      const screens::ChartViewer& v = r.app().charts();
      EXPECT_EQ(v.form13.visible, c.open);
      if (!c.open) return;
      EXPECT_EQ(v.chart_column(), c.column);
      EXPECT_EQ(v.chart_row(), c.chart_row);
      EXPECT_EQ(cells(s, 8 + c.chart_row, 4 + c.column, 4 + c.column), "█");
      // After a click on the navigator the picture must hold the focus.
      EXPECT_EQ(r.app().ui.focused(), v.form13.Picture1);
    });
    run_all(r);
  }
}

TEST(ChartViewer, NavigatorPositionRoundsHalfToEvenWithinTheGrid) {
  // A tie goes to the even number, so 2.5 gives 2 but 3.5 gives 4. The result is kept to 0..9: 9.5
  // would round to 10 and gives 9. NaN gives 0.
  const std::pair<double, int> cases[] = {{12, 9}, {-1, 0}, {2.5, 2}, {3.5, 4}, {9.5, 9}, {0.4, 0},
                                          {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const auto& [v, expected] : cases) EXPECT_EQ(screens::navigator_position(v), expected) << v;
}

TEST(ChartViewer, DamagedChartFiles) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::string file;
    bool open;
    std::size_t pages;  // of the chart, when open
    const char* line = "";  // line 1 of cell 1
  };
  // Damage in the index or in the first page's own number keeps the viewer closed, except a first
  // page of 0, read as 1. Damage in the count of extra pages still opens it: 10^9 is cut to the
  // three pages present, while NaN or -2 leaves a chart of no pages and an empty page area. Pages
  // whose cells are 0, 101 or NaN are counted, but neither they nor their marks show on the grid.
  const Case cases[] = {
      {"a first page beyond the file", master_crt({{1, 0, 0, "x", -1, 1, 0}}, {{5, "VABC"}}), false, 0},
      {"a first page not naming itself", master_crt({{1, 0, 0, "x", -1, 2, 0}}, {{1, "VABC"}}), false, 0},
      {"a first page of 0 is page 1", master_crt({{1, 0, 0, "x", -1, 1, 0}}, {{0, "VABC"}}), true, 1, "x"},
      {"a first page of NaN", master_crt({{1, 0, 0, "x", -1, 1, 0}}, {{nan, "VABC"}}), false, 0},
      {"extra pages of 10^9: the pages the file holds",
       master_crt({{1, 0, 0, "x", -1, 1, 1e9f}, {2}, {3}}, {{1, "VABC"}}), true, 3, "x"},
      {"extra pages of NaN", master_crt({{1, 0, 0, "x", -1, 1, nan}}, {{1, "VABC"}}), true, 0},
      {"negative extra pages", master_crt({{1, 0, 0, "x", -1, 1, -2}}, {{1, "VABC"}}), true, 0},
      {"an index pointer beyond the file", master_crt({{1, 0, 0, "x", -1, 1, 0}}, {{1, "VABC"}}, 1e6f), false, 0},
      {"an index pointer of NaN", master_crt({{1, 0, 0, "x", -1, 1, 0}}, {{1, "VABC"}}, nan), false, 0},
      {"marks and cells off the grid",
       master_crt({{0, 10, 0, "x", -1, 1, 2}, {101, -1, 3}, {nan, 3, 300}}, {{1, "VABC"}}), true, 3},
      {"shorter than an index record", std::string(7, '\x01'), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedReader r;
    chart_book(r, c.file);
    open_chart(r, "abc");
    r.script.check([&](const forms::Screen& s) {
      const screens::ChartViewer& v = r.app().charts();
      EXPECT_EQ(v.form13.visible, c.open);
      if (c.open) {
        EXPECT_EQ(v.chart().pages.size(), c.pages);
        std::vector<std::string> rows = navigator(s);
        // The cursor's block is three bytes in UTF-8, and it hides a mark at 0, 0. The other cells
        // must hold no cross.
        rows[0] = rows[0].substr(3);  // the cursor
        for (const std::string& row : rows) EXPECT_EQ(row.find("┼"), std::string::npos) << row;
        EXPECT_EQ(r.text_line(1), pad(c.line));
      }
    });
    run_all(r);
    EXPECT_FALSE(r.app().state.output.stop_requested);
  }
}

// No name is typed here: the viewer takes it from the link text, "Vabc" between the diamond and
// the bracket, and must then move and close as it does when opened by key.
TEST(ChartViewer, OpenedFromAChartLink) {
  ScriptedReader r;
  chart_book(r, four_page_chart());
  // Word pick on the link at the start of line 1.
  r.script.click(18, 4).press(18, 4).release(18, 4);
  r.script.check([&](const forms::Screen&) {
    ASSERT_TRUE(r.app().charts().form13.visible) << r.screen_text();
    EXPECT_EQ(r.text_line(1), pad("first page"));
    EXPECT_FALSE(r.app().state.output.stop_requested);
  });
  r.script.keys({"Right", "Down"}).check([&](const forms::Screen&) {
    EXPECT_EQ(r.text_line(1), pad("cell twelve"));
  });
  r.script.key("Esc").check([&](const forms::Screen&) {
    EXPECT_FALSE(r.app().charts().form13.visible);
    EXPECT_EQ(r.text_line(1), kLinkLine);
  });
  run_all(r);
}

}  // namespace chart_viewer_test
