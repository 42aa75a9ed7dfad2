// Find / HyperSearch: the dialog, the scan stopping on every page with a hit, the result bar,
// the stop window, where the reader ends up, Auto Mark and All Books.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "search/search.hpp"
#include "support/book_builder.hpp"
#include "support/scripted_reader.hpp"
#include "support/text_helpers.hpp"
#include "text/cp850.hpp"

namespace find_test {

using namespace testing_support;

namespace {

bool on_screen(const ScriptedReader& r, const std::string& text) {
  return r.screen_text().find(text) != std::string::npos;
}

// A label's caption (code page 850) as the screen shows it in the label's cells.
std::string shown(const std::string& caption, int width) {
  return text::cp850_to_utf8(pad(caption, static_cast<std::size_t>(width)));
}
std::string shown_centred(const std::string& caption, int width) {
  auto n = static_cast<std::size_t>(width);
  std::size_t before = caption.size() < n ? (n - caption.size()) / 2 : 0;
  return shown(std::string(before, ' ') + caption, width);
}

// The reader window's labels on the screen.
std::string return_label(const forms::Screen& s) { return cells(s, 2, 1, 23); }
std::string title_line(const forms::Screen& s) { return cells(s, 2, 16, 77); }
std::string chapter_heading(const forms::Screen& s) { return cells(s, 3, 3, 7); }
std::string page_heading(const forms::Screen& s) { return cells(s, 3, 9, 13); }
std::string progress_label(const forms::Screen& s) { return cells(s, 23, 2, 17); }
std::string return_count(const forms::Screen& s) { return cells(s, 23, 74, 77); }

// Where the dialog's choices are on the screen.
constexpr int kAutoMarkCol = 8, kAutoMarkRow = 12;
constexpr int kCurrentLocationCol = 28, kCurrentLocationRow = 12;
constexpr int kAllBooksCol = 53, kAllBooksRow = 12;
// The stop window's Quit.
constexpr int kStopCol = 60, kStopRow = 23;

// Chapters of generated pages; `needles` names (chapter, page, line) where " needle" is added.
struct Needle {
  int chapter, page, line;
};
BookSpec needle_book(std::string file, std::string title, std::vector<int> pages,
                     std::vector<Needle> needles) {
  BookSpec book = BookSpec::simple(std::move(file), std::move(title), pages);
  for (std::size_t c = 0; c < pages.size(); ++c) {
    ChapterSpec& chapter = book.chapters[c];
    for (int p = 1; p <= pages[c]; ++p) {
      std::vector<std::string> lines;
      for (int k = 1; k <= 18; ++k) {
        std::string line = generated_line(static_cast<int>(c) + 1, p, k);
        for (const Needle& n : needles)
          if (n.chapter == static_cast<int>(c) + 1 && n.page == p && n.line == k) line += " needle";
        lines.push_back(line);
      }
      chapter.page_lines.push_back(lines);
    }
  }
  return book;
}

void find(ScriptedReader& r, const std::string& text) { r.script.key("F").type(text); }

// Checks at the result bar of a hit: the page on the screen, the hit lines in the hit colours.
void expect_hit(ScriptedReader& r, const forms::Screen& s, int chapter, int page,
                std::set<int> lines, int total) {
  EXPECT_TRUE(r.app().search().form1.visible);
  EXPECT_EQ(r.app().window.selected_chapter(), chapter - 1);
  EXPECT_EQ(page_heading(s), shown(" " + std::to_string(page), 5));
  EXPECT_EQ(progress_label(s), shown("Finds-\x10 " + std::to_string(total), 16));
  const std::string first_line = generated_line(chapter, page, 1);
  EXPECT_EQ(r.text_line(1).substr(0, first_line.size() + 1), first_line + " ");
  for (int k = 1; k <= 18; ++k) {
    bool hit = lines.count(k) > 0;
    EXPECT_EQ(s.get(17, 3 + k).back, hit ? 12 : 7) << "line " << k;
    EXPECT_EQ(s.get(17, 3 + k).fore, hit ? 14 : 0) << "line " << k;
  }
  EXPECT_EQ(r.app().state.page.line_marker, *lines.begin());
  EXPECT_TRUE(r.app().state.search.mark_from_search);  // a mark now would be the hit's
}

}  // namespace

TEST(Find, QuitOnTheThirdHitStaysThere) {
  ScriptedReader r;
  write_book(r.dir.path(), needle_book("DATA.ABC", "Hits", {3, 3},
                                       {{1, 2, 5}, {2, 1, 3}, {2, 1, 7}, {2, 3, 9}, {2, 3, 2}}));
  find(r, "NEEDLE");
  r.script.key("Enter");
  r.script.check([&](const forms::Screen& s) {
    expect_hit(r, s, 1, 2, {5}, 1);
    EXPECT_EQ(title_line(s), shown_centred("Hits - Chapter 1", 62));
    EXPECT_EQ(return_label(s), shown("S\xC4\x10\xB3NEEDLE\xB3", 23));
    EXPECT_TRUE(r.app().state.search.search_running);
    EXPECT_EQ(r.script.mouse_pointer(), 10);
  });
  r.script.key("n");
  r.script.check([&](const forms::Screen& s) { expect_hit(r, s, 2, 1, {3, 7}, 3); });
  r.script.key("Enter");  // Next is the default button
  r.script.check([&](const forms::Screen& s) { expect_hit(r, s, 2, 3, {2, 9}, 5); });
  r.script.key("q");
  EXPECT_FALSE(r.run().exited);
  const reader::ReaderWindow& w = r.app().window;
  const forms::Screen& s = r.script.screen();
  EXPECT_EQ(w.selected_chapter(), 1);
  EXPECT_EQ(w.selected_page(), 2);
  EXPECT_EQ(r.app().state.page.line_marker, 2);
  EXPECT_EQ(s.get(17, 5).back, 3);  // the marker on the first hit line
  EXPECT_FALSE(w.return_label_shown());
  EXPECT_FALSE(w.progress_shown());
  EXPECT_EQ(chapter_heading(s), shown_centred("Chap", 5));
  EXPECT_EQ(page_heading(s), shown("Page", 5));
  EXPECT_FALSE(r.app().search().form1.visible);
  EXPECT_FALSE(r.app().search().form3.visible);
  EXPECT_FALSE(r.app().state.search.search_running);
  EXPECT_FALSE(r.app().state.search.mark_from_search);
  EXPECT_EQ(r.script.mouse_pointer(), 1);
  EXPECT_TRUE(w.page_list_focused());
  // The return list still holds the start.
  forms::ListBox& returns = r.app().return_points.list();
  ASSERT_EQ(returns.count(), 1);
  EXPECT_EQ(returns.item(0), "S\xC4\x10\xB3NEEDLE\xB3");
  EXPECT_EQ(r.app().return_points.point(1).page_index, 0);
  EXPECT_EQ(return_count(s), shown("R-1", 4));
}

TEST(Find, ACompleteSearchReturnsToTheStart) {
  for (const char* text : {"needle", "nowhere"}) {
    SCOPED_TRACE(text);
    ScriptedReader r;
    write_book(r.dir.path(), needle_book("DATA.ABC", "Hits", {3, 3}, {{1, 1, 5}, {2, 2, 1}}));
    r.script.keys({"Down", "Down", "Down", "Down", "B"});  // chapter 2, page 2, line 18
    find(r, text);
    r.script.key("Enter");
    if (std::string(text) == "needle") r.script.keys({"n", "n"});
    EXPECT_FALSE(r.run().exited);
    const reader::ReaderWindow& w = r.app().window;
    EXPECT_EQ(w.selected_chapter(), 1);
    EXPECT_EQ(w.selected_page(), 1);
    EXPECT_EQ(r.app().state.page.line_marker, 18);
    EXPECT_EQ(r.text_line(1).substr(0, 23), generated_line(2, 2, 1));
    // The return label shows the search it came back from.
    EXPECT_TRUE(w.return_label_shown());
    EXPECT_EQ(return_label(r.script.screen()),
              shown(std::string("S\xC4\x10\xB3") + text + "\xB3", 23));
    EXPECT_FALSE(r.app().search().form3.visible);
    EXPECT_EQ(r.app().state.search.result_code.value(), 0);
  }
}

TEST(Find, CurrentLocationStartsAtTheSelectedChapter) {
  ScriptedReader r;
  write_book(r.dir.path(), needle_book("DATA.ABC", "Six", {1, 1, 1, 1, 1, 1}, {{2, 1, 4}, {6, 1, 8}}));
  r.script.keys({"Down", "Down", "Down", "Down"});  // chapter 5
  find(r, "needle");
  r.script.click(kCurrentLocationCol, kCurrentLocationRow);
  r.script.key("Enter");  // the key goes to the text, and Enter there starts the search
  r.script.check([&](const forms::Screen& s) { expect_hit(r, s, 6, 1, {8}, 1); });
  r.script.key("n");
  EXPECT_FALSE(r.run().exited);
  EXPECT_EQ(r.app().window.selected_chapter(), 4);  // back in chapter 5
}

TEST(Find, AllBooksFromTheBeginningReturnsToTheStartBook) {
  ScriptedReader r;
  write_book(r.dir.path(), needle_book("DATA.001", "First", {2}, {{1, 2, 4}}));
  write_book(r.dir.path(), needle_book("DATA.002", "Second", {2, 3}, {{2, 2, 6}, {2, 2, 8}, {2, 3, 1}}));
  r.script.keys({"F6", "Down", "Enter", "Down", "Down", "T"});  // book 2, chapter 2, page 1
  find(r, "needle");
  r.script.click(kAllBooksCol, kAllBooksRow).key("Enter");
  r.script.check([&](const forms::Screen& s) {
    EXPECT_EQ(r.app().state.book.current_book_file, "DATA.001");
    expect_hit(r, s, 1, 2, {4}, 1);
    EXPECT_EQ(title_line(s), shown_centred("First - Chapter 1", 62));
  });
  r.script.key("n");
  r.script.check([&](const forms::Screen& s) {
    EXPECT_EQ(r.app().state.book.current_book_file, "DATA.002");
    expect_hit(r, s, 2, 2, {6, 8}, 2);  // the total starts again in each book
  });
  r.script.keys({"n", "n"});
  EXPECT_FALSE(r.run().exited);
  const reader::ReaderWindow& w = r.app().window;
  EXPECT_EQ(r.app().state.book.current_book_file, "DATA.002");
  EXPECT_EQ(w.selected_book(), 1);
  EXPECT_EQ(w.selected_chapter(), 1);
  EXPECT_EQ(w.selected_page(), 0);
  EXPECT_EQ(r.app().state.page.line_marker, 1);
}

TEST(Find, StopWindowStopsTheScanWhereItIs) {
  ScriptedReader r;
  write_book(r.dir.path(), needle_book("DATA.ABC", "Long", {1}, {{1, 1, 3}}));
  // A second book of many pages keeps the scan busy.
  write_book(r.dir.path(), BookSpec::simple("DATA.BIG", "Big", {4000}));
  r.script.keys({"F6", "Down", "Enter"});
  find(r, "never there");
  r.script.key("Enter");
  r.script.busy_click(kStopCol, kStopRow);
  EXPECT_FALSE(r.run().exited);
  const reader::ReaderWindow& w = r.app().window;
  EXPECT_EQ(r.app().state.book.current_book_file, "DATA.BIG");
  EXPECT_GT(w.selected_page(), 0);  // stopped somewhere on the way, and shown there
  EXPECT_LT(w.selected_page(), 3999);
  EXPECT_FALSE(r.app().search().form3.visible);
  EXPECT_FALSE(w.return_label_shown());
  EXPECT_FALSE(r.app().state.navigation.search_stopped);
}

TEST(Find, AKeyInThePageListStopsTheScan) {
  ScriptedReader r;
  write_book(r.dir.path(), BookSpec::simple("DATA.BIG", "Big", {4000}));
  find(r, "never there");
  r.script.key("Enter");
  r.script.check([&](const forms::Screen&) {});
  r.script.busy_key("Down");
  EXPECT_FALSE(r.run().exited);
  EXPECT_GT(r.app().window.selected_page(), 0);
  EXPECT_FALSE(r.app().search().form3.visible);
}

TEST(Find, AutoMarkStopsMarkingAfter300) {
  ScriptedReader r;
  write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Marked", {305}));
  find(r, "page");
  r.script.click(kAutoMarkCol, kAutoMarkRow).key("Enter");
  r.script.check([&](const forms::Screen& s) {
    // The bar waits again at the hit after the 301st mark.
    EXPECT_TRUE(r.app().search().form1.visible);
    EXPECT_EQ(records::read_location_file(r.dir / "ABC.MRK").size(), 301u);
    EXPECT_EQ(page_heading(s), shown(" 302", 5));
    EXPECT_FALSE(r.app().state.search.auto_mark);
  });
  r.script.key("q");
  EXPECT_FALSE(r.run().exited);
  std::vector<records::LocationBuffer> marks = records::read_location_file(r.dir / "ABC.MRK");
  ASSERT_EQ(marks.size(), 301u);
  records::ConstLocationRecord last(marks.back());
  EXPECT_EQ(last.name(), "ABC-301");
  EXPECT_EQ(last.page_index(), 300);
  EXPECT_EQ(last.line_marker(), 1);
  EXPECT_EQ(last.chapter_number(), 1);
}

TEST(Find, AutoMarkLimitStartsAgainInEachBook) {
  ScriptedReader r;
  write_book(r.dir.path(), BookSpec::simple("DATA.001", "One", {200}));
  write_book(r.dir.path(), BookSpec::simple("DATA.002", "Two", {200}));
  find(r, "line 18");
  r.script.click(kAutoMarkCol, kAutoMarkRow).click(kAllBooksCol, kAllBooksRow).key("Enter");
  EXPECT_FALSE(r.run().exited);
  EXPECT_EQ(records::read_location_file(r.dir / "001.MRK").size(), 200u);
  EXPECT_EQ(records::read_location_file(r.dir / "002.MRK").size(), 200u);
  EXPECT_FALSE(r.app().search().form1.visible);
  EXPECT_EQ(r.app().state.book.current_book_file, "DATA.001");  // back at the start
}

TEST(Find, MarkAtAHitStoresTheHit) {
  ScriptedReader r;
  write_book(r.dir.path(), needle_book("DATA.ABC", "Hits", {4}, {{1, 3, 6}}));
  find(r, "needle");
  r.script.key("Enter");
  r.script.click(39, 23);  // Mark
  r.script.type("found").key("Enter");
  r.script.check([&](const forms::Screen&) { EXPECT_TRUE(r.app().search().form1.visible); });
  r.script.key("Esc");  // Quit
  EXPECT_FALSE(r.run().exited);
  std::vector<records::LocationBuffer> marks = records::read_location_file(r.dir / "ABC.MRK");
  ASSERT_EQ(marks.size(), 1u);
  records::ConstLocationRecord rec(marks[0]);
  EXPECT_EQ(rec.name(), "FOUND");
  EXPECT_EQ(rec.page_index(), 2);
  EXPECT_EQ(rec.line_marker(), 6);
  EXPECT_EQ(r.app().window.selected_page(), 2);  // Quit stayed at the hit
}

TEST(Find, FootnotePaneOpenDuringASearch) {
  ScriptedReader r;
  BookSpec book = BookSpec::simple("DATA.ABC", "Notes", {2});
  write_book(r.dir.path(), book);
  records::write_footnote_file(r.dir / "ABC.FOT", 2);
  r.script.key("X");
  r.script.check([&](const forms::Screen&) { EXPECT_TRUE(r.app().state.page.footnote_pane_open); });
  find(r, "page 2 line 17");
  r.script.key("Enter");
  r.script.check([&](const forms::Screen&) {
    EXPECT_FALSE(r.app().state.page.footnote_pane_open);
    EXPECT_EQ(r.text_line(17).substr(0, 24), generated_line(1, 2, 17));
  });
  r.script.key("q");
  EXPECT_FALSE(r.run().exited);
}

TEST(Find, EscInTheDialogSearchesNothingAndEmptiesTheText) {
  ScriptedReader r;
  write_book(r.dir.path(), needle_book("DATA.ABC", "Hits", {2}, {{1, 2, 1}}));
  find(r, "needle");
  r.script.key("Esc");
  r.script.check([&](const forms::Screen&) {
    EXPECT_FALSE(r.app().search().form9.visible);
    EXPECT_FALSE(r.app().search().form1.visible);
    EXPECT_FALSE(on_screen(r, "Exit Program"));
  });
  r.script.key("F");
  r.script.check([&](const forms::Screen&) {
    EXPECT_TRUE(r.app().search().form9.visible);
    EXPECT_EQ(r.app().search().form9.Text1->text, "");
    EXPECT_TRUE(on_screen(r, "Enter EXACT Text / NO WILD CARDS *"));
  });
  r.script.key("Esc");
  EXPECT_FALSE(r.run().exited);
  EXPECT_EQ(r.app().return_points.list().count(), 0);
  EXPECT_FALSE(r.app().window.return_count_shown());
}

// The dialog from the keyboard: Tab and Shift+Tab go through the choices in their tab order with
// the cursor on the mark of the one that has the focus, Space chooses it and sends the focus back
// to the text without typing a blank, a printable key on a choice goes on into the text, and
// other control keys never reach it.
TEST(SearchDialog, ChoicesFromTheKeyboard) {
  enum Focus { text, normal, auto_mark, beginning, current_location, all_books, current_book };
  struct Case {
    std::vector<std::string> keys;  // after "kludge" is typed
    Focus focus;
    std::string text;
    bool auto_mark, current_location, all_books;  // chosen at the end
  };
  const Case cases[] = {
      {{"Tab"}, normal, "kludge", false, false, false},
      {{"Tab", "Space"}, text, "kludge", false, false, false},
      {{"Tab", "Tab"}, auto_mark, "kludge", false, false, false},
      {{"Tab", "Tab", "Space"}, text, "kludge", true, false, false},
      {{"Tab", "Tab", "Tab"}, beginning, "kludge", false, false, false},
      {{"Tab", "Tab", "Tab", "Tab", "Space"}, text, "kludge", false, true, false},
      {{"Tab", "Tab", "Tab", "Tab", "Tab"}, all_books, "kludge", false, false, false},
      {{"Tab", "Tab", "Tab", "Tab", "Tab", "Space"}, text, "kludge", false, false, true},
      {{"Tab", "Tab", "Tab", "Tab", "Tab", "Tab"}, current_book, "kludge", false, false, false},
      {{"Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab"}, text, "kludge", false, false, false},
      {{"Shift+Tab"}, current_book, "kludge", false, false, false},
      {{"Shift+Tab", "Shift+Tab", "Space"}, text, "kludge", false, false, true},
      {{"Tab", "Tab", "Shift+Tab"}, normal, "kludge", false, false, false},
      {{"Tab", "s"}, text, "kludges", false, false, false},
      {{"Tab", "Tab", "Space", "s"}, text, "kludges", true, false, false},
      {{"Tab", "Backspace"}, text, "kludge", false, false, false},
      {{"Tab", "Ctrl+A"}, text, "kludge", false, false, false},
      {{"Tab", "Down"}, text, "kludge", false, false, false},
  };
  for (const Case& c : cases) {
    std::string keys;
    for (const std::string& k : c.keys) keys += k + " ";
    SCOPED_TRACE(keys);
    ScriptedReader r;
    write_book(r.dir.path(), needle_book("DATA.ABC", "Hits", {2}, {}));
    find(r, "kludge");
    for (const std::string& k : c.keys) r.script.key(k);
    r.script.check([&](const forms::Screen& s) {
      search::Form9& dialog = r.app().search().form9;
      forms::Control* const controls[] = {dialog.Text1,   dialog.Option1, dialog.Option2,
                                          dialog.Option3, dialog.Option4, dialog.Option5,
                                          dialog.Option6};
      EXPECT_EQ(r.ui().focused(), controls[c.focus]) << r.ui().focused()->name();
      EXPECT_EQ(dialog.Text1->text, c.text);
      EXPECT_EQ(dialog.auto_mark_chosen(), c.auto_mark);
      EXPECT_EQ(dialog.current_location_chosen(), c.current_location);
      EXPECT_EQ(dialog.all_books_chosen(), c.all_books);
      // The cursor: on the mark of the focused choice, or after the text.
      struct Cell {
        int col, row;
      };
      const Cell cursor[] = {{6 + static_cast<int>(c.text.size()), 15},
                             {8, 11}, {kAutoMarkCol, kAutoMarkRow}, {28, 11},
                             {kCurrentLocationCol, kCurrentLocationRow},
                             {kAllBooksCol, kAllBooksRow}, {53, 11}};
      EXPECT_EQ(s.cursor_shape(), forms::CursorShape::thin);
      EXPECT_EQ(s.cursor_col(), cursor[c.focus].col);
      EXPECT_EQ(s.cursor_row(), cursor[c.focus].row);
    });
    // Enter searches for the text as it is, from a choice too.
    r.script.key("Enter");
    EXPECT_FALSE(r.run().exited);
    EXPECT_EQ(return_label(r.script.screen()), shown("S\xC4\x10\xB3" + c.text + "\xB3", 23));
  }
}

// The text kept from the last search shows selected when the dialog opens again: a printable key
// replaces it, the editing keys keep it and edit it, Enter alone searches it again.
TEST(SearchDialog, KeptTextShowsSelected) {
  struct Case {
    std::vector<std::string> keys;
    std::string searched;
  };
  const Case cases[] = {
      {{}, "nowhere"},
      {{"t", "h", "e"}, "the"},
      {{"End", "x"}, "nowherex"},
      {{"Home", "x"}, "xnowhere"},
      {{"Left", "Left", "x"}, "nowhexre"},
      {{"Right", "x"}, "nowherex"},
      {{"Backspace"}, "nowher"},
      {{"Del", "x"}, "nowherex"},
      {{"Home", "Del"}, "owhere"},
  };
  for (const Case& c : cases) {
    std::string keys;
    for (const std::string& k : c.keys) keys += k + " ";
    SCOPED_TRACE(keys);
    ScriptedReader r;
    write_book(r.dir.path(), needle_book("DATA.ABC", "Hits", {2}, {}));
    find(r, "nowhere");
    r.script.key("Enter");
    r.script.key("F");
    r.script.check([&](const forms::Screen& s) {
      EXPECT_EQ(cells(s, 15, 6, 13), "nowhere ");
      for (int col = 6; col < 13; ++col) {
        EXPECT_EQ(s.get(col, 15).fore, 14) << col;  // the selected colours of the colour schemes
        EXPECT_EQ(s.get(col, 15).back, 4) << col;
      }
      EXPECT_EQ(s.get(13, 15).back, 7);
    });
    for (const std::string& k : c.keys) r.script.key(k);
    r.script.key("Enter");
    EXPECT_FALSE(r.run().exited);
    EXPECT_EQ(r.app().search().form9.Text1->text, c.searched);
    EXPECT_EQ(return_label(r.script.screen()), shown("S\xC4\x10\xB3" + c.searched + "\xB3", 23));
  }
}

// A book cut short while the search waits at a hit: the scan goes on over what is left (the
// pages past the new end read as blank, so the later hit is not found), and back at the start
// the reader notices the change and reads the books afresh. The shortened file is no book any
// more, so no book is left and the reader ends through its exit report, reporting no failure.
TEST(Find, ABookTruncatedDuringTheSearch) {
  ScriptedReader r;
  write_book(r.dir.path(), needle_book("DATA.ABC", "Cut", {1000}, {{1, 2, 1}, {1, 900, 1}}));
  find(r, "needle");
  r.script.key("Enter");
  r.script.check([&](const forms::Screen&) {
    ASSERT_TRUE(r.app().search().form1.visible);
    std::filesystem::resize_file(r.dir / "DATA.ABC", 10 * 1200);
  });
  r.script.key("n");
  r.script.key("Esc");  // the install dialog that a start without books opens
  RunResult result = r.run();
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.report.find("Error ->"), std::string::npos) << result.report;
}

TEST(Find, HitColoursOnAMonoDisplay) {
  ScriptedReader r;
  r.options.mono = true;
  write_book(r.dir.path(), needle_book("DATA.ABC", "Mono", {2}, {{1, 2, 4}}));
  find(r, "needle");
  r.script.key("Enter");
  r.script.check([&](const forms::Screen& s) {
    EXPECT_EQ(s.get(17, 3 + 4).back, 7);
    EXPECT_EQ(s.get(17, 3 + 4).fore, 0);
    EXPECT_NE(s.get(17, 3 + 5).back, 7);  // the other lines keep the mono text colours
  });
  r.script.key("q");
  EXPECT_FALSE(r.run().exited);
}

TEST(Find, AllBooksReadAheadOnOtherThreadsShowsTheHitsInOrder) {
  // Books large enough that their pages are read and matched on worker threads, the next books
  // ahead while a hit is shown.
  ScriptedReader r;
  write_book(r.dir.path(), needle_book("DATA.001", "First", {1500}, {{1, 700, 4}, {1, 1499, 18}}));
  write_book(r.dir.path(), needle_book("DATA.002", "Second", {3, 1400}, {{2, 5, 6}, {2, 5, 9}}));
  write_book(r.dir.path(), needle_book("DATA.003", "Third", {1600}, {}));
  write_book(r.dir.path(), needle_book("DATA.004", "Fourth", {2, 2}, {{2, 1, 1}}));
  find(r, "needle");
  r.script.click(kAllBooksCol, kAllBooksRow).key("Enter");
  struct Hit {
    const char* book;
    int chapter, page;
    std::set<int> lines;
    int total;
  };
  const Hit hits[] = {{"DATA.001", 1, 700, {4}, 1},
                      {"DATA.001", 1, 1499, {18}, 2},
                      {"DATA.002", 2, 5, {6, 9}, 2},
                      {"DATA.004", 2, 1, {1}, 1}};
  for (const Hit& hit : hits) {
    r.script.check([&r, &hit](const forms::Screen& s) {
      SCOPED_TRACE(std::string(hit.book) + " page " + std::to_string(hit.page));
      EXPECT_EQ(r.app().state.book.current_book_file, hit.book);
      expect_hit(r, s, hit.chapter, hit.page, hit.lines, hit.total);
    });
    r.script.key("n");
  }
  EXPECT_FALSE(r.run().exited);
  EXPECT_FALSE(r.app().search().form1.visible);
}

}  // namespace find_test
