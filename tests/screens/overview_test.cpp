// The overview chart: its layouts and scrolling, the bars, marks, return points and present
// position drawn at their rows, the counts line, the keys and clicks that close it, and the
// jumps a click makes to a mark, a return point or into a chapter.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "annotations/marks.hpp"
#include "screens/help_screens.hpp"
#include "support/book_builder.hpp"
#include "support/scripted_reader.hpp"
#include "support/text_helpers.hpp"
#include "text/cp850.hpp"
#include "text/strings.hpp"

namespace overview_test {

using namespace testing_support;

namespace {

using text::rtrim;

const std::string kLegend = "◘ = Current Loc     █ = Book Mark     ► = Return Mark";

// The status line's caption (code page 850) as the screen shows it: centred in 53 cells.
std::string shown_status(const std::string& caption) {
  const std::size_t width = 53;
  std::size_t before = caption.size() < width ? (width - caption.size()) / 2 : 0;
  return text::cp850_to_utf8(pad(std::string(before, ' ') + caption, width));
}

// Row y of the chart as shown, across the picture's inside.
std::string chart_row(ScriptedReader& r, const forms::Screen& s, int y) {
  const forms::PictureBox& p = r.app().window.overview_picture();
  return cells(s, 4 + y, p.left + 1, p.left + p.width - 2);
}

// Column c of the chart's rows 3..17, top first.
std::string chart_column(ScriptedReader& r, const forms::Screen& s, int c) {
  const forms::PictureBox& p = r.app().window.overview_picture();
  std::string out;
  for (int y = 3; y <= 17; ++y) out += cells(s, 4 + y, p.left + 1 + c, p.left + 1 + c);
  return out;
}

// A column drawn from the top: `lines` grid cells, then the rest as given.
std::string column(int lines, const std::string& rest) { return repeat("─", lines) + rest; }

// The screen cell of chart column x, row y (narrow layout).
int col_of(int x) { return 17 + x; }
int row_of(int y) { return 4 + y; }

records::LocationBuffer mark(const std::string& name, int chapter, int page_index, int page_record,
                             int line = 0, const std::string& book = "DATA.ABC") {
  records::LocationBuffer buffer = records::blank_location();
  records::LocationRecord rec(buffer);
  rec.set_name(name);
  rec.set_book_file(book);
  rec.set_chapter_number(static_cast<float>(chapter));
  rec.set_chapter_index(static_cast<float>(chapter - 1));
  rec.set_page_index(static_cast<float>(page_index));
  rec.set_page_record(static_cast<float>(page_record));
  rec.set_line_marker(static_cast<float>(line));
  return buffer;
}

// A top entry of the reader window's menu bar by its caption.
bool top_menu_enabled(ScriptedReader& r, const std::string& caption) {
  for (const auto& menu : r.app().window.form().menu_bar().menus())
    if (menu->caption == caption) return menu->enabled;
  ADD_FAILURE() << "no top menu " << caption;
  return false;
}

// The reader window as the chart found it: the lists shown, the top menus and the page heading
// on.
bool window_whole(ScriptedReader& r) {
  const reader::ReaderWindow& w = r.app().window;
  return !w.overview_shown() && w.page_list_shown() && w.chapter_list_shown() &&
         top_menu_enabled(r, "&Menu") && top_menu_enabled(r, "&View") &&
         top_menu_enabled(r, "&Functions") && w.page_heading_enabled();
}

void run_all(ScriptedReader& r) {
  RunResult res = r.run();
  EXPECT_FALSE(res.exited) << res.report;
  EXPECT_EQ(r.script.remaining(), 0u) << r.screen_text();
}

}  // namespace

TEST(Overview, LayoutAndScrolling) {
  struct Case {
    int chapters;
    std::vector<std::string> keys;  // after O
    int scroll;
    const char* range;
  };
  const Case cases[] = {
      {12, {}, 0, "[ 1 - 12 ]"},
      {12, {"Right", "PgUp", "PgDn", "Up", "Down"}, 0, "[ 1 - 12 ]"},
      {12, {"Left"}, 0, "[ 1 - 12 ]"},
      {200, {}, 0, "[ 1 - 78 ]"},
      {200, {"End"}, 122, "[ 123 - 200 ]"},
      {200, {"End", "Right"}, 122, "[ 123 - 200 ]"},
      {200, {"Right", "Right", "Left"}, 1, "[ 2 - 79 ]"},
      {200, {"PgUp"}, 78, "[ 79 - 156 ]"},
      {200, {"End", "PgDn", "Right", "Right", "Right", "Right", "Right", "Right"}, 50, "[ 51 - 128 ]"},
      {200, {"End", "PgDn", "Right", "Right", "Right", "Right", "Right", "Right", "PgUp"}, 122,
       "[ 123 - 200 ]"},
      {200, {"Up"}, 78, "[ 79 - 156 ]"},
      {200, {"Up", "Up"}, 122, "[ 123 - 200 ]"},
      {200, {"Up", "Down"}, 0, "[ 1 - 78 ]"},
      {200, {"PgDn"}, 0, "[ 1 - 78 ]"},
      {200, {"End", "Home"}, 0, "[ 1 - 78 ]"},
  };
  for (const Case& c : cases) {
    std::string keys;
    for (const std::string& k : c.keys) keys += k + " ";
    SCOPED_TRACE(std::to_string(c.chapters) + " chapters, " + keys);
    ScriptedReader r;
    // One page a chapter, chapter 123 four: its bar alone reaches row 3.
    std::vector<int> pages(static_cast<std::size_t>(c.chapters), 1);
    if (c.chapters > 122) pages[122] = 4;
    write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Wide Book", pages));
    r.script.key("O");
    for (const std::string& k : c.keys) r.script.key(k);
    r.script.check([&](const forms::Screen& s) {
      reader::ReaderWindow& w = r.app().window;
      const forms::PictureBox& picture = w.overview_picture();
      const screens::Overview& o = r.app().help_screens().overview;
      ASSERT_TRUE(w.overview_shown());
      EXPECT_EQ(o.overview_scroll(), c.scroll);
      bool wide = c.chapters > 60;
      EXPECT_EQ(o.overview_columns(), wide ? 78 : 60);
      EXPECT_EQ(picture.left, wide ? 0 : 16);
      EXPECT_EQ(picture.width, wide ? 80 : 62);
      EXPECT_EQ(r.app().window.chapter_list_shown(), !wide);
      int width = wide ? 78 : 60;
      std::string range = c.range;
      EXPECT_EQ(chart_row(r, s, 2), range + repeat("─", width - static_cast<int>(range.size())));
      if (c.chapters < 200) return;
      std::string top = repeat("─", width);
      if (122 - c.scroll < width) {
        int at = 122 - c.scroll;
        top = repeat("─", at) + "▓" + repeat("─", width - at - 1);
      }
      EXPECT_EQ(chart_row(r, s, 3), top);
    });
    run_all(r);
  }
}

TEST(Overview, BarsMarksAndThePresentPosition) {
  ScriptedReader r;
  // The longest chapter has 300 pages; chapter 2 half as many, chapter 3 under 1 %.
  BookSpec spec = BookSpec::simple("DATA.ABC", "Bars", {300, 150, 2});
  records::BookLayout layout = write_book(r.dir.path(), spec);
  std::vector<records::LocationBuffer> marks = {
      mark("LAST", 1, 299, page_record_of(spec, layout, 1, 300)),
      mark("FIRST", 3, 0, page_record_of(spec, layout, 3, 1)),
  };
  records::write_location_file(r.dir / "ABC.MRK", marks);
  // Chapter 2, its last page: the present position.
  r.script.keys({"Tab", "Enter", "End", "O"});
  r.script.check([&](const forms::Screen& s) {
    EXPECT_EQ(rtrim(chart_row(r, s, 0)), "Bars");
    EXPECT_EQ(chart_column(r, s, 0), "█" + repeat("▓", 14));  // the mark on row 3, bar below
    EXPECT_EQ(chart_column(r, s, 1), column(7, "◘" + repeat("▓", 7)));  // half: from row 10
    EXPECT_EQ(chart_column(r, s, 2), column(15, ""));  // no bar, and the first page is row 18
    EXPECT_EQ(chart_column(r, s, 3), column(15, ""));
    EXPECT_EQ(cells(s, 23, 20, 72), kLegend);
  });
  run_all(r);
}

TEST(Overview, CountsLineAndReturnPoints) {
  ScriptedReader r;
  write_book(r.dir.path(), BookSpec::simple("DATA.001", "One", {2}));
  std::vector<int> pages(11, 28);
  pages.push_back(32);  // 340 pages in 12 chapters
  BookSpec two = BookSpec::simple("DATA.002", "Two", pages);
  records::BookLayout layout = write_book(r.dir.path(), two);
  records::write_location_file(
      r.dir / "002.MRK", std::vector<records::LocationBuffer>{
                             mark("A", 12, 31, page_record_of(two, layout, 12, 32), 0, "DATA.002"),
                             mark("B", 3, 0, page_record_of(two, layout, 3, 1), 0, "DATA.002"),
                             mark("C", 5, 5, page_record_of(two, layout, 5, 6), 0, "DATA.002")});
  auto push = [&](const forms::Screen&) { r.app().return_points.push_return_point(); };
  r.script.check(push);                    // a return point in book One
  r.script.keys({"F6", "Down", "Enter"});  // book Two
  r.script.key("End").check(push);         // chapter 1, its last page (row 4)
  r.script.keys({"Down", "O"});            // chapter 2, page 1 (row 17)
  r.script.check([&](const forms::Screen& s) {
    EXPECT_EQ(rtrim(chart_row(r, s, 1)), "Chapters ─► 12  Pages ─► 340  Marks ─► 3  Returns-► 2 - 1");
    EXPECT_EQ(chart_column(r, s, 0), column(1, "►" + repeat("▓", 13)));
    EXPECT_EQ(chart_column(r, s, 1), column(1, repeat("▓", 13) + "◘"));
    EXPECT_EQ(chart_column(r, s, 11), "█" + repeat("▓", 14));
  });
  run_all(r);
}

TEST(Overview, AnEmptyMarkFileGoesWhenTheChartDraws) {
  ScriptedReader r;
  write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Marks", {3, 2}));
  // Made after start-up, whose marker list would remove it first.
  r.script.check([&](const forms::Screen&) {
    r.dir.write_file("ABC.MRK", "");
    r.app().directory.changed();
  });
  r.script.key("O").check([&](const forms::Screen& s) {
    EXPECT_FALSE(r.dir.exists("ABC.MRK"));
    EXPECT_EQ(rtrim(chart_row(r, s, 1)), "Chapters ─► 2  Pages ─► 5  Marks ─► 0  Returns-► 0 - 0");
  });
  run_all(r);
}

TEST(Overview, OpenedAndClosedTheWindowWhole) {
  struct Case {
    const char* open;   // a key, or "status" for a click on the status line
    const char* close;  // likewise
  };
  const Case cases[] = {{"O", "Esc"}, {"o", "Enter"}, {"F10", "x"}, {"status", "status"}, {"O", "Tab"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.open) + " then " + c.close);
    ScriptedReader r;
    write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Closing", {4, 3}));
    auto act = [&](const std::string& what) {
      if (what == "status")
        r.script.click(40, 23);
      else
        r.script.key(what);
    };
    r.script.keys({"Down", "Down"});  // page 3
    act(c.open);
    r.script.check([&](const forms::Screen& s) {
      reader::ReaderWindow& w = r.app().window;
      ASSERT_TRUE(w.overview_shown());
      EXPECT_FALSE(w.page_list_shown());
      EXPECT_FALSE(top_menu_enabled(r, "&Menu"));
      EXPECT_FALSE(w.page_heading_enabled());
      EXPECT_EQ(cells(s, 23, 20, 72), kLegend);
      EXPECT_EQ(r.app().ui.focused(), &w.overview_picture());
    });
    act(c.close);
    r.script.check([&](const forms::Screen& s) {
      EXPECT_TRUE(window_whole(r));
      EXPECT_EQ(r.app().window.selected_page(), 2);
      EXPECT_EQ(r.text_line(1), pad(generated_line(1, 3, 1)));
      EXPECT_EQ(cells(s, 23, 20, 72), shown_status(r.app().state.discovery.status_line));
    });
    r.script.key("Down").check([&](const forms::Screen&) {
      EXPECT_EQ(r.text_line(1), pad(generated_line(1, 4, 1)));  // reading goes on
    });
    run_all(r);
  }
}

TEST(Overview, ClickGoesToAMarkAReturnPointOrIntoTheChapter) {
  struct Case {
    const char* what;
    int x, y;     // in the chart
    int chapter;  // where the reader is afterwards (from 1), 0: the chart stays
    int page_index;
    int line;
  };
  const Case cases[] = {
      {"a mark", 2, 9, 3, 10, 5},
      {"the same row beside the mark: into the chapter", 0, 9, 1, 11, 0},
      {"a return point without a caption", 1, 13, 2, 5, 1},
      {"row 10 of the longest chapter", 0, 10, 1, 10, 0},
      {"row 17", 0, 17, 1, 1, 0},
      {"a half goes to the even page", 1, 16, 2, 2, 0},
      {"and up to it", 1, 12, 2, 8, 0},
      {"row 2: the chapter's last page", 1, 2, 2, 9, 0},
      {"the left border counts as column 0", -1, 10, 1, 10, 0},
      {"row 1 does nothing", 0, 1, 0, 0, 0},
      {"beyond the last chapter", 3, 10, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedReader r;
    BookSpec spec = BookSpec::simple("DATA.ABC", "Clicks", {20, 10, 20});
    records::BookLayout layout = write_book(r.dir.path(), spec);
    records::write_location_file(r.dir / "ABC.MRK",
                                 std::vector<records::LocationBuffer>{
                                     mark("THERE", 3, 10, page_record_of(spec, layout, 3, 11), 5)});
    // A return point at chapter 2, page 6, line 1; then back to chapter 1, page 1.
    r.script.keys({"Tab", "Enter", "Down", "Down", "Down", "Down", "Down", "T"});
    r.script.check([&](const forms::Screen&) { r.app().return_points.push_return_point(); });
    r.script.keys({"Tab", "Home", "Enter", "O"});
    r.script.check([&](const forms::Screen& s) {
      EXPECT_EQ(chart_column(r, s, 1), column(7, repeat("▓", 3) + "►" + repeat("▓", 4)));
      EXPECT_EQ(chart_column(r, s, 2), repeat("▓", 6) + "█" + repeat("▓", 8));
    });
    r.script.click(col_of(c.x), row_of(c.y));
    r.script.check([&](const forms::Screen&) {
      const reader::ReaderWindow& w = r.app().window;
      if (c.chapter == 0) {
        EXPECT_TRUE(w.overview_shown());
        return;
      }
      EXPECT_TRUE(window_whole(r));
      EXPECT_EQ(w.selected_chapter(), c.chapter - 1);
      EXPECT_EQ(w.selected_page(), c.page_index);
      EXPECT_EQ(r.text_line(1), pad(generated_line(c.chapter, c.page_index + 1, 1))) << r.screen_text();
      EXPECT_EQ(r.app().state.page.line_marker, c.line);
      EXPECT_TRUE(w.page_list_focused());
    });
    run_all(r);
  }
}

// A click on a mark whose chapter number no chapter has (a damaged mark file): a message names
// the file, the reader stays with the chart and goes on.
TEST(Overview, ClickOnADamagedMarkIsTold) {
  ScriptedReader r;
  BookSpec spec = BookSpec::simple("DATA.ABC", "Clicks", {20, 10, 20});
  records::BookLayout layout = write_book(r.dir.path(), spec);
  records::LocationBuffer damaged = mark("THERE", 3, 10, page_record_of(spec, layout, 3, 11), 5);
  records::LocationRecord(damaged).set_chapter_number(-std::numeric_limits<float>::infinity());
  records::write_location_file(r.dir / "ABC.MRK", std::vector{damaged});
  r.script.key("O").click(col_of(2), row_of(9));
  r.script.check([&](const forms::Screen&) {
    EXPECT_NE(r.screen_text().find("ABC.MRK  Damaged"), std::string::npos) << r.screen_text();
  });
  r.script.key("Enter");
  r.script.check([&](const forms::Screen&) {
    EXPECT_TRUE(r.app().window.overview_shown());
    EXPECT_EQ(r.app().window.selected_chapter(), 0);
  });
  run_all(r);
}

TEST(Overview, ClickInAScrolledChart) {
  ScriptedReader r;
  write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Wide", std::vector<int>(200, 3)));
  r.script.keys({"O", "End"});
  r.script.click(1 + 0, row_of(17));  // column 0 of the wide chart: chapter 123
  r.script.check([&](const forms::Screen&) {
    EXPECT_TRUE(window_whole(r));
    EXPECT_EQ(r.app().window.selected_chapter(), 122);
    EXPECT_EQ(r.text_line(1), pad(generated_line(123, 1, 1)));
  });
  run_all(r);
}

TEST(Overview, TitleLineGoesToABookMark) {
  ScriptedReader r;
  BookSpec spec = BookSpec::simple("DATA.ABC", "Titled", {4, 3});
  records::BookLayout layout = write_book(r.dir.path(), spec);
  records::write_location_file(r.dir / "ABC.MRK", std::vector<records::LocationBuffer>{
                                                      mark("HERE", 2, 2, page_record_of(spec, layout, 2, 3), 4)});
  r.script.key("O").click(40, 2);
  r.script.check([&](const forms::Screen&) {
    EXPECT_TRUE(r.app().marks().marker_list.form7.visible);
    EXPECT_TRUE(r.app().window.overview_shown());
  });
  r.script.key("Enter").check([&](const forms::Screen&) {
    EXPECT_TRUE(window_whole(r));
    EXPECT_EQ(r.text_line(1), pad(generated_line(2, 3, 1)));
    EXPECT_EQ(r.app().state.page.line_marker, 4);
  });
  run_all(r);
}

}  // namespace overview_test
