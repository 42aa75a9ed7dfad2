// Comments: the "&Cmnts" menu built from the comment files beside the book, the comment page
// shown in place of the book page and back (C, F9, the menu, a comment-flag line), its
// numbers and title, the indicator bar of "/C", and the footnote pane around a comment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/book_builder.hpp"
#include "support/scripted_reader.hpp"
#include "support/text_helpers.hpp"
#include "text/strings.hpp"

namespace comments_test {

using namespace testing_support;

namespace {

using text::trim;

// The reader window's comment labels as shown: the title over the title line, the numbers
// left of the page, the indicator bar under the page.
std::string label30(const forms::Screen& s) { return trim(cells(s, 2, 16, 77)); }
std::string label32(const forms::Screen& s) { return trim(cells(s, 22, 1, 15)); }
std::string label33(const forms::Screen& s) { return trim(cells(s, 23, 1, 15)); }
std::string label31(const forms::Screen& s) { return cells(s, 23, 16, 77); }
// Without the bar the status line shows there.
bool no_bar(const forms::Screen& s) { return label31(s).find("█") == std::string::npos; }

// DATA.001: one chapter of three pages, the first page's number field 4.
struct CommentedBook {
  BookSpec contents = BookSpec::simple("DATA.001", "Notes", {3});
  records::BookLayout layout;
  explicit CommentedBook(ScriptedReader& r) {
    contents.chapters[0].page_lines = {{"book page one"}};
    layout = write_book(r.dir.path(), contents);
  }
  std::int32_t record(int page) const { return page_record_of(contents, layout, 1, page); }
  // A comment file covering the book's three pages, with a comment of that number on each
  // page given.
  void comments(ScriptedReader& r, const std::string& file, std::vector<records::CommentPage> pages) const {
    records::write_comment_file(r.dir / file, record(3), pages);
  }
};

void run_all(ScriptedReader& r) {
  RunResult res = r.run();
  EXPECT_FALSE(res.exited) << res.report;
  EXPECT_EQ(r.script.remaining(), 0u) << r.screen_text();
}

}  // namespace

TEST(CommentMenu, ItemsFollowTheCommentFiles) {
  struct Case {
    std::vector<std::string> files;
    bool cmnts;                // the "&Cmnts" menu
    std::vector<int> items;    // its visible items
    bool toggle;               // "&Comments Toggle" (and the C key)
  };
  const Case cases[] = {
      {{"001.CMT", "001.CM2", "001.CM7"}, true, {0, 2, 7}, true},
      {{"001.CMT"}, false, {}, true},
      {{"001.cm4"}, true, {0, 4}, false},
      {{"001.CMA", "002.CM3"}, true, {0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files.front() + " and " + std::to_string(c.files.size() - 1) + " more");
    ScriptedReader r;
    CommentedBook book(r);
    for (const std::string& f : c.files) book.comments(r, f, {});
    r.script.check([&](const forms::Screen&) {
      const reader::ReaderMenus& menus = r.app().window.menus();
      EXPECT_EQ(menus.comment_sets.visible, c.cmnts);
      if (c.cmnts) {
        std::vector<int> shown;
        for (int i = 0; i < 10; ++i)
          if (menus.comment_files[static_cast<std::size_t>(i)]->visible) shown.push_back(i);
        EXPECT_EQ(shown, c.items);
      }
      EXPECT_EQ(menus.comments_toggle.visible, c.toggle);
    });
    run_all(r);
  }
}

TEST(Comments, CAndF9ToggleTheCommentPage) {
  for (const char* key : {"C", "c", "F9"}) {
    SCOPED_TRACE(key);
    ScriptedReader r;
    CommentedBook book(r);
    book.comments(r, "001.CMT", {{book.record(1), 7, {"comment on page one"}}});
    r.script.key(key).check([&](const forms::Screen& s) {
      EXPECT_EQ(r.text_line(1), pad("comment on page one")) << r.screen_text();
      EXPECT_EQ(r.text_line(2), pad(""));
      EXPECT_TRUE(r.app().state.page.comment_shown);
      EXPECT_EQ(label30(s), "");  // the main file has no title
      EXPECT_EQ(label32(s), "0");  // the book page's number
      EXPECT_EQ(label33(s), "7");  // the comment's
      EXPECT_EQ(label31(s), repeat("█", 62));
    });
    r.script.key(key).check([&](const forms::Screen& s) {
      EXPECT_EQ(r.text_line(1), pad("book page one"));
      EXPECT_FALSE(r.app().state.page.comment_shown);
      EXPECT_EQ(label33(s), "");
    });
    // Any page display ends the comment display.
    r.script.key(key).key("Down").check([&](const forms::Screen&) {
      EXPECT_EQ(r.text_line(1), pad(generated_line(1, 2, 1)));
      EXPECT_FALSE(r.app().state.page.comment_shown);
    });
    run_all(r);
  }
}

TEST(Comments, WithoutTheMainFileCAndF9DoNothing) {
  ScriptedReader r;
  CommentedBook book(r);
  book.comments(r, "001.CM4", {{book.record(1), 1, {"alternate comment"}}});
  r.script.keys({"C", "F9"}).check([&](const forms::Screen&) {
    EXPECT_EQ(r.text_line(1), pad("book page one"));
    EXPECT_FALSE(r.app().state.page.comment_shown);
  });
  run_all(r);
}

TEST(Comments, AlternatesChosenFromTheMenuShowTheirName) {
  ScriptedReader r;
  CommentedBook book(r);
  book.comments(r, "001.CMT", {{book.record(1), 1, {"main comment"}}});
  book.comments(r, "001.CM2", {{book.record(1), 2, {"second set"}}});
  book.comments(r, "001.CM7", {});
  // "&Cmnts" opens on item C; Down goes to item 2.
  r.script.keys({"Alt+C", "Down", "Enter"}).check([&](const forms::Screen& s) {
    EXPECT_EQ(r.text_line(1), pad("second set")) << r.screen_text();
    EXPECT_EQ(label30(s), "001.CM2");
    EXPECT_EQ(label33(s), "2");
    EXPECT_EQ(r.app().state.book.comment_file, "001.CM2");
  });
  // C goes back to the book page; the set stays chosen for the next C.
  r.script.key("C").check([&](const forms::Screen&) { EXPECT_EQ(r.text_line(1), pad("book page one")); });
  r.script.key("C").check([&](const forms::Screen&) { EXPECT_EQ(r.text_line(1), pad("second set")); });
  r.script.keys({"C", "Alt+C", "Enter"}).check([&](const forms::Screen& s) {
    EXPECT_EQ(r.text_line(1), pad("main comment"));
    EXPECT_EQ(label30(s), "");
  });
  run_all(r);
}

TEST(Comments, AMissingAlternateShowsNothingButCountsAsShown) {
  ScriptedReader r;
  CommentedBook book(r);
  book.comments(r, "001.CMT", {{book.record(1), 1, {"main comment"}}});
  book.comments(r, "001.CM3", {});
  r.script.check([&](const forms::Screen&) {
    std::filesystem::remove(r.dir / "001.CM3");
    r.app().directory.changed();
  });
  // Alt+C, Down: item 3, whose file has gone meanwhile.
  r.script.keys({"Alt+C", "Down", "Enter"}).check([&](const forms::Screen&) {
    EXPECT_EQ(r.text_line(1), pad("book page one"));
    EXPECT_TRUE(r.app().state.page.comment_shown);
  });
  // The next C shows the book page; the one after it the empty comment of the missing set.
  r.script.keys({"C", "C"}).check([&](const forms::Screen& s) {
    EXPECT_EQ(r.text_line(1), pad(""));
    EXPECT_EQ(label33(s), "0");
    EXPECT_FALSE(r.dir.exists("001.CM3"));  // nothing is made by reading
  });
  run_all(r);
}

TEST(Comments, IndicatorBarFollowsTheCommentNumber) {
  ScriptedReader r;
  r.options.comment_switch = true;
  CommentedBook book(r);
  // Page 1: a comment record with number 0; page 2: number 3; page 3 lies beyond the end of
  // the file and reads as an empty record.
  records::write_comment_file(r.dir / "001.CMT", book.record(2),
                              std::vector<records::CommentPage>{{book.record(1), 0, {"not counted"}},
                                                                {book.record(2), 3, {"counted"}}});
  r.script.check([&](const forms::Screen& s) { EXPECT_TRUE(no_bar(s)) << label31(s); });
  r.script.key("Down").check([&](const forms::Screen& s) {
    EXPECT_EQ(label31(s), repeat("█", 62));
    EXPECT_EQ(r.text_line(1), pad(generated_line(1, 2, 1)));  // the book page, not the comment
  });
  r.script.key("Down").check([&](const forms::Screen& s) { EXPECT_TRUE(no_bar(s)) << label31(s); });
  r.script.key("C").check([&](const forms::Screen& s) {
    for (int k = 1; k <= 18; ++k) EXPECT_EQ(r.text_line(k), pad("")) << "line " << k;
    EXPECT_EQ(label33(s), "0");
  });
  run_all(r);
}

TEST(Comments, FootnotePaneComesBackAfterTheComment) {
  ScriptedReader r;
  CommentedBook book(r);
  book.comments(r, "001.CMT", {{book.record(1), 1, {"comment"}}});
  records::write_footnote_file(r.dir / "001.FOT", 3);
  r.script.key("X").check([&](const forms::Screen&) { ASSERT_TRUE(r.app().state.page.footnote_pane_open); });
  r.script.key("C").check([&](const forms::Screen&) {
    EXPECT_FALSE(r.app().state.page.footnote_pane_open);
    EXPECT_EQ(r.text_line(16), pad(""));  // the comment's own line 16, no pane
  });
  r.script.key("C").check([&](const forms::Screen&) {
    EXPECT_TRUE(r.app().state.page.footnote_pane_open);
    EXPECT_EQ(r.text_line(16), repeat("█", 60));
    EXPECT_EQ(r.text_line(1), pad("book page one"));
  });
  run_all(r);
}

TEST(Comments, ClickOnACommentFlagLineTogglesTheComment) {
  ScriptedReader r;
  BookSpec contents = BookSpec::simple("DATA.001", "Notes", {2});
  contents.chapters[0].page_lines = {{"see the \x01 note here"}};
  records::BookLayout layout = write_book(r.dir.path(), contents);
  records::write_comment_file(r.dir / "001.CMT", page_record_of(contents, layout, 1, 2),
                              std::vector<records::CommentPage>{{page_record_of(contents, layout, 1, 1), 1, {"flagged"}}});
  // Word pick on "note" of line 1: the line holds the flag, so the comment shows.
  r.script.click(17 + 12, 4).press(17 + 12, 4).release(17 + 12, 4);
  r.script.check([&](const forms::Screen&) {
    EXPECT_EQ(r.text_line(1), pad("flagged")) << r.screen_text();
    EXPECT_EQ(r.app().state.page.line_marker, 0);
  });
  run_all(r);
}

}  // namespace comments_test
