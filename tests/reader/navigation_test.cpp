// Moving through a book in the reader window: the page list's keys, the wrap from one chapter
// into the next and back, the line marker keys, chapter-select mode, the mouse on the lists and
// labels, the footnote pane holding back the marker, and saving and restoring a position.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/book_builder.hpp"
#include "support/scripted_reader.hpp"

namespace navigation_test {

using namespace testing_support;

namespace {

// Screen cells of the reader window.
constexpr int kTitleRow = 2;
constexpr int kLabelRow = 3;  // "Chap" at columns 3..7, "Page" at 9..13
constexpr int kListTop = 4;   // first entry of the chapter list and the page list

std::string padded(std::string s) {
  s.resize(60, ' ');
  return s;
}

// The title line (row 2, columns 16..77) and the status line (row 23, columns 20..72) show
// their text centred; the page count (row 22, columns 7..11) right-aligned.
std::string title_line(const forms::Screen& s) { return cells(s, kTitleRow, 16, 77); }
std::string status_line(const forms::Screen& s) { return cells(s, 23, 20, 72); }
std::string page_count_label(const forms::Screen& s) { return cells(s, 22, 7, 11); }
std::string centred(const std::string& text, int width) {
  return forms::fit_text(text, width, forms::Align::centre);
}

// The top entry of the reader window's menu bar with that caption.
const forms::MenuItem& top_menu(ScriptedReader& r, const std::string& caption) {
  for (const auto& menu : r.app().window.form().menu_bar().menus())
    if (menu->caption == caption) return *menu;
  ADD_FAILURE() << "no menu " << caption;
  return *r.app().window.form().menu_bar().menus().front();
}


// The reader shows page `page` of chapter `chapter` of a generated book, with both lists
// selecting it.
void expect_on_page(ScriptedReader& r, int chapter, int page) {
  const reader::ReaderWindow& w = r.app().window;
  EXPECT_EQ(w.selected_chapter(), chapter - 1);
  EXPECT_EQ(w.selected_page(), page - 1);
  EXPECT_EQ(r.text_line(1), padded(generated_line(chapter, page, 1)));
  EXPECT_EQ(r.text_line(18), padded(generated_line(chapter, page, 18)));
  EXPECT_NE(r.row(kTitleRow).find("T - Chapter " + std::to_string(chapter)), std::string::npos)
      << r.row(kTitleRow);
  EXPECT_FALSE(w.in_chapter_select_mode());
  EXPECT_TRUE(w.page_list_focused());
}

// The line highlighted in the marker colours, 0 for none; every other line has the text
// colours.
int highlighted_line(ScriptedReader& r) {
  int found = 0;
  for (int k = 1; k <= 18; ++k) {
    const forms::Label& l = r.app().window.text_line(k);
    const core::ColourSettings& colours = r.app().state.colours;
    if (l.back_colour == colours.text_back_colour && l.fore_colour == colours.text_fore_colour)
      continue;
    EXPECT_EQ(found, 0) << "more than one line highlighted";
    EXPECT_EQ(l.back_colour, 3);  // the marker colours of the colour scheme
    EXPECT_EQ(r.script.screen().get(17, 3 + k).back, 3) << "line " << k << " as drawn";
    found = k;
  }
  return found;
}

void queue(ScriptedReader& r, const std::vector<std::string>& keys) {
  for (const std::string& k : keys) r.script.key(k);
}

std::vector<std::string> repeat(const std::string& key, int n) {
  return std::vector<std::string>(static_cast<std::size_t>(n), key);
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Move {
  const char* what;
  std::vector<int> pages;  // page counts of the chapters
  std::vector<std::string> keys;
  int chapter;
  int page;
};

}  // namespace

TEST(PageKeys, MoveBetweenPagesAndChapters) {
  const Move cases[] = {
      {"Down into the next chapter", {3, 2}, repeat("Down", 3), 2, 1},
      {"Down on the last page of the last chapter", {3, 2}, repeat("Down", 5), 1, 1},
      {"Up on the first page of the first chapter", {3, 2}, {"Up"}, 2, 2},
      {"Up on the first page into a one-page last chapter", {3, 1}, {"Up"}, 2, 1},
      {"Up into a one-page chapter", {3, 1, 2}, repeat("Down", 4) + std::vector<std::string>{"Up"}, 2, 1},
      {"Up out of a one-page chapter", {3, 1, 2}, repeat("Down", 3) + std::vector<std::string>{"Up"}, 1, 3},
      {"Down and Up in a one-page book", {1}, {"Down", "Up", "Down"}, 1, 1},
      {"Down and Up in a one-chapter book", {3}, {"Up", "Down", "Down"}, 1, 2},
      {"Right stops at the last page", {2, 2}, repeat("Right", 3), 1, 2},
      {"N moves to the next page only", {2, 2}, {"n", "N"}, 1, 2},
      {"End then Down wraps", {40, 2}, {"End", "Down"}, 2, 1},
      {"End", {40, 2}, {"End"}, 1, 40},
      {"Home", {40, 2}, {"End", "Home"}, 1, 1},
      {"PgDn", {40, 2}, {"PgDn"}, 1, 18},
      {"PgDn stops at the last page", {40, 2}, repeat("PgDn", 4), 1, 40},
      {"PgUp", {40, 2}, {"End", "PgUp"}, 1, 23},
      {"PgUp stops at the first page", {40, 2}, {"PgDn", "PgUp"}, 1, 1},
      {"a digit", {40, 2}, {"3"}, 1, 30},
      {"the same digit again", {40, 2}, {"3", "3"}, 1, 31},
      {"a digit wraps to the top", {40, 2}, {"3", "0"}, 1, 1},
      {"a digit no entry begins with", {40, 2}, {"PgDn", "7"}, 1, 18},
  };
  for (const Move& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedReader r;
    write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "T", c.pages));
    queue(r, std::vector<std::string>{"T"} + c.keys);  // a marked line every move clears
    EXPECT_FALSE(r.run().exited);
    expect_on_page(r, c.chapter, c.page);
    EXPECT_EQ(highlighted_line(r), 0);
    EXPECT_EQ(r.app().state.page.line_marker, 0);
  }
}

TEST(PageKeys, LineMarker) {
  struct Case {
    const char* what;
    std::vector<int> pages;
    std::vector<std::string> keys;
    int chapter;
    int page;
    int marker;
  };
  const Case cases[] = {
      {"T, M and B", {3, 2}, {"B", "t", "m"}, 1, 1, 9},
      {"K clears", {3, 2}, {"B", "K"}, 1, 1, 0},
      {"U moves up", {3, 2}, {"B", "U"}, 1, 1, 17},
      {"U stops at line 1", {3, 2}, {"T", "U"}, 1, 1, 1},
      {"U without a marked line", {3, 2}, {"U"}, 1, 1, 0},
      {"Space marks line 1", {3, 2}, {"Space"}, 1, 1, 1},
      {"Space moves down", {3, 2}, {"M", "Space"}, 1, 1, 10},
      {"Space past line 18 goes to the next page", {3, 2}, {"B", "Space"}, 1, 2, 1},
      {"Space past line 18 of a chapter's last page", {3, 2}, {"End", "B", "Space"}, 2, 1, 0},
      {"and a further Space", {3, 2}, {"End", "B", "Space", "Space"}, 2, 1, 1},
      {"Space past line 18 of the book's last page", {3, 2}, {"Up", "B", "Space"}, 1, 1, 0},
      {"Space past line 18 of a one-page chapter", {1, 2}, {"B", "Space"}, 2, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedReader r;
    write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "T", c.pages));
    queue(r, c.keys);
    EXPECT_FALSE(r.run().exited);
    expect_on_page(r, c.chapter, c.page);
    EXPECT_EQ(r.app().state.page.line_marker, c.marker);
    EXPECT_EQ(highlighted_line(r), c.marker);
  }
}

// Tab and Left choose a chapter from the next one on; Enter in the page list does the same.
TEST(ChapterSelect, EnteredFromPageFiveOfChapterTwo) {
  struct Case {
    std::vector<std::string> keys;  // after reaching chapter 2 page 5
    int chapter;                    // opened at its first page
  };
  const Case cases[] = {
      {{"Tab", "Enter"}, 3},          {{"Left", "Enter"}, 3},          {{"Enter", "Enter"}, 3},
      {{"Tab", "Up", "Right"}, 2},    {{"Tab", "Up", "Up", "Enter"}, 1}, {{"Tab", "Down", "Enter"}, 3},
      {{"Tab", "Left", "Right"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.front() + " then " + c.keys.back() + " to chapter " +
                 std::to_string(c.chapter));
    ScriptedReader r;
    write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "T", {3, 6, 2}));
    queue(r, repeat("Down", 7));
    r.script.key(c.keys.front());
    r.script.check([&](const forms::Screen& s) {
      const reader::ReaderWindow& w = r.app().window;
      EXPECT_TRUE(w.in_chapter_select_mode());
      // The chapter frame covers the page text.
      for (int k = 1; k <= 18; ++k) EXPECT_EQ(r.text_line(k), std::string(60, ' ')) << k;
      EXPECT_EQ(w.selected_chapter(), 2);  // chapter 3 pre-selected
      EXPECT_TRUE(r.app().window.chapter_list_focused());
      EXPECT_EQ(w.page_count(), 0);
      EXPECT_EQ(status_line(s), centred("[ ESC = EXIT ] / [ Return = Select ]", 53));
      EXPECT_FALSE(top_menu(r, "&Menu").enabled);
      EXPECT_EQ(title_line(s), centred("T - Chapter 3", 62));  // the chapter chosen, previewed
      EXPECT_EQ(page_count_label(s), "    2");
    });
    // The page list takes no press while a chapter is chosen.
    r.script.click(11, kListTop);
    r.script.check([&](const forms::Screen&) {
      EXPECT_FALSE(r.app().window.page_list_focused());
      EXPECT_TRUE(r.app().window.chapter_list_focused());
      EXPECT_TRUE(r.app().window.in_chapter_select_mode());
    });
    queue(r, std::vector<std::string>(c.keys.begin() + 1, c.keys.end()));
    EXPECT_FALSE(r.run().exited);
    expect_on_page(r, c.chapter, 1);
    // The chapter frame is gone from the page text.
    for (int k = 1; k <= 18; ++k)
      EXPECT_EQ(r.text_line(k), padded(generated_line(c.chapter, 1, k))) << k;
    EXPECT_EQ(status_line(r.script.screen()), centred(r.app().state.discovery.status_line, 53));
    EXPECT_TRUE(top_menu(r, "&Menu").enabled);
  }
}

TEST(Mouse, ListsAndLabels) {
  struct Action {
    int col;
    int row;
    int button;
  };
  struct Case {
    const char* what;
    std::vector<std::string> keys;  // before the click
    Action click;
    int chapter;
    int page;
  };
  const Case cases[] = {
      {"Chap goes to the next chapter", {}, {5, kLabelRow, 1}, 2, 1},
      {"Chap from the last chapter", {"Up"}, {5, kLabelRow, 1}, 1, 1},
      {"Page goes to the next page", {}, {10, kLabelRow, 1}, 1, 2},
      {"Page stays on the last page", {"End"}, {10, kLabelRow, 1}, 1, 3},
      {"a page entry", {}, {11, kListTop + 2, 1}, 1, 3},
      {"below the last page entry", {"Down"}, {11, kListTop + 10, 1}, 1, 2},
      {"the right button on the page list", {}, {11, kListTop + 2, 2}, 1, 2},
      {"a chapter entry", {}, {4, kListTop + 1, 1}, 2, 1},
      {"the title line without a -C chapter", {"Up", "T"}, {40, kTitleRow, 1}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedReader r;
    write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "T", {3, 2, 2}));
    queue(r, std::vector<std::string>{"T"} + c.keys);
    r.script.click(c.click.col, c.click.row, c.click.button);
    EXPECT_FALSE(r.run().exited);
    expect_on_page(r, c.chapter, c.page);
    EXPECT_EQ(highlighted_line(r), 0);
  }
}

TEST(Mouse, TitleLineOpensTheChapterCodedC) {
  struct Case {
    std::string codes;
    int chapter;  // position in the chapter list
  };
  for (const Case& c : {Case{"IN-C", 2}, Case{"-CIN", 1}, Case{"IN", 1}, Case{"INCC", 1}}) {
    SCOPED_TRACE(c.codes);
    ScriptedReader r;
    BookSpec book = BookSpec::simple("DATA.ABC", "T", {2, 2, 2, 2});
    book.codes = c.codes;
    write_book(r.dir.path(), book);
    queue(r, {"Up"});  // the last chapter
    r.script.click(40, kTitleRow);
    r.script.key("Down");  // reading goes on in the chapter opened
    EXPECT_FALSE(r.run().exited);
    expect_on_page(r, c.chapter, 2);
  }
}

// With the footnote pane open the text lines 16 to 18 hold the pane, and a marker key moves
// the marker without drawing it.
TEST(FootnotePane, HoldsBackTheMarker) {
  struct Case {
    std::string key;
    int marker;
  };
  for (bool pane : {false, true}) {
    for (const Case& c : {Case{"T", 1}, Case{"B", 18}, Case{"M", 9}, Case{"Space", 1}}) {
      SCOPED_TRACE(c.key + (pane ? " with the pane open" : " with the pane closed"));
      ScriptedReader r;
      write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "T", {3, 2}));
      r.dir.write_file("ABC.FOT", "");
      if (pane) r.script.key("X");
      r.script.key(c.key);
      EXPECT_FALSE(r.run().exited);
      EXPECT_EQ(r.app().state.page.footnote_pane_open, pane);
      EXPECT_EQ(r.app().state.page.line_marker, c.marker);
      EXPECT_EQ(highlighted_line(r), pane ? 0 : c.marker);
      std::string bar;
      for (int i = 0; i < 60; ++i) bar += "█";
      EXPECT_EQ(r.text_line(16), pane ? bar : padded(generated_line(1, 1, 16)));
    }
  }
}

TEST(Location, CaptureAndGoBack) {
  ScriptedReader r;
  write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "T", {3, 4, 2}));
  queue(r, repeat("Down", 5));  // chapter 2 page 3
  r.script.key("M");
  r.script.check([&](const forms::Screen&) {
    r.app().position.capture_location(r.app().state.buffers.location);
  });
  queue(r, {"Up", "Up", "Up", "Up"});
  r.script.check([&](const forms::Screen&) {
    r.app().position.go_to_location(r.app().state.buffers.location);
  });
  r.script.release(0, 0);  // an event that does nothing, so that the window is drawn again
  EXPECT_FALSE(r.run().exited);
  expect_on_page(r, 2, 3);
  EXPECT_EQ(r.app().state.page.line_marker, 9);
  EXPECT_EQ(highlighted_line(r), 9);

  records::ConstLocationRecord rec(r.app().state.buffers.location);
  EXPECT_EQ(rec.book_file(), "DATA.ABC");
  EXPECT_EQ(rec.chapter_number(), 2);
  EXPECT_EQ(rec.chapter_index(), 1);
  EXPECT_EQ(rec.page_index(), 2);
  EXPECT_EQ(rec.page_record(), r.app().state.book.page_base + 3 + 3);
  EXPECT_EQ(rec.line_marker(), 9);
  EXPECT_EQ(rec.chapter_scroll_value(), 2);
  EXPECT_EQ(rec.chapter_scroll_max(), 3);
}

TEST(Location, NothingCapturedWhileAChapterIsChosen) {
  ScriptedReader r;
  write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "T", {3, 2}));
  r.script.keys({"Down", "Tab"});
  r.script.check([&](const forms::Screen&) {
    r.app().position.capture_location(r.app().state.buffers.location);
  });
  EXPECT_FALSE(r.run().exited);
  for (unsigned char byte : r.app().state.buffers.location) ASSERT_EQ(byte, 0);
}

// The mouse wheel: a notch over the page text or the page list moves one page as Down and Up
// do (wrapping into the next chapter); over the chapter list it moves only while the chapter
// list is being chosen from.
TEST(Navigation, WheelMovesLikeUpAndDown) {
  ScriptedReader r;
  write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "T", {2, 2}));
  r.script.wheel(40, 10, +1);  // over the page text
  r.script.check([&](const forms::Screen&) { expect_on_page(r, 1, 2); });
  r.script.wheel(10, kListTop, +1);  // over the page list: on into chapter 2
  r.script.check([&](const forms::Screen&) { expect_on_page(r, 2, 1); });
  r.script.wheel(40, 12, -1);
  r.script.check([&](const forms::Screen&) { expect_on_page(r, 1, 2); });
  r.script.wheel(4, kListTop, +1);  // over the chapter list while reading: nothing moves
  r.script.check([&](const forms::Screen&) { expect_on_page(r, 1, 2); });
  r.script.key("Left");  // chapter 2 chosen in chapter-select mode
  r.script.wheel(4, kListTop, -1);
  r.script.check([&](const forms::Screen& s) {
    EXPECT_EQ(r.app().window.selected_chapter(), 0);
    EXPECT_EQ(title_line(s), centred("T - Chapter 1", 62));  // previewed
  });
  EXPECT_FALSE(r.run().exited);
}

// A list hidden by its own key handler hands the focus on when the handler returns: Esc in the
// book list gives the page list its focus arrival at once, which puts the line colours back,
// so the line marked before does not stay highlighted until the next key.
TEST(Navigation, FocusComesBackAtOnceWhenTheBookListCloses) {
  ScriptedReader r;
  write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "T", {2}));
  r.script.keys({"M"});
  r.script.check([&](const forms::Screen&) { EXPECT_EQ(highlighted_line(r), 9); });
  r.script.keys({"F6", "Esc"});
  r.script.check([&](const forms::Screen&) {
    EXPECT_FALSE(r.app().window.book_list().visible);
    EXPECT_TRUE(r.app().window.page_list_focused());
    EXPECT_EQ(highlighted_line(r), 0);
  });
  EXPECT_FALSE(r.run().exited);
}

}  // namespace navigation_test
