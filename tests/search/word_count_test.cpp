// Word Line Count: the engine's counting mode through the W key, which shows what the line
// matching finds in its results message, and the message after a stop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/search.hpp"
#include "support/book_builder.hpp"
#include "support/scripted_reader.hpp"

namespace word_count_test {

using namespace testing_support;

namespace {

bool on_screen(const ScriptedReader& r, const std::string& text) {
  return r.screen_text().find(text) != std::string::npos;
}

// Page 1 of chapter 1 holds the lines the cases look for (code page 850: 0x82 é, 0x90 É);
// pages 2 and 3 have generated lines.
BookSpec matching_book() {
  BookSpec book = BookSpec::simple("DATA.ABC", "Matching", {3});
  book.chapters[0].page_lines = {{
      "abc ABC abc twice on one line",
      "Abc at the start",
      "ends with xyzab",
      "c begins this line",
      "a word, and a word.",
      "the last word",
      "a star * here",
      "caf\x82 au lait",
      "CAF\x90 NOIR",
      "question? mark",
  }};
  return book;
}

// After a count the reader counts no more: Find with the text the dialog kept stops at its hits
// with the result bar (`found`) instead of counting them in a results message.
void expect_count_left_behind(ScriptedReader& r, bool found) {
  r.script.keys({"F", "Enter"});
  r.script.check([&r, found](const forms::Screen&) {
    EXPECT_EQ(r.app().search().form1.visible, found);
    EXPECT_FALSE(on_screen(r, "RESULTS")) << r.screen_text();
    EXPECT_FALSE(on_screen(r, "Count NOT Complete")) << r.screen_text();
  });
  if (found) r.script.key("q");
}

}  // namespace

TEST(WordLineCount, CountsMatchingLines) {
  struct Case {
    const char* typed;  // UTF-8, as typed
    int lines;
    const char* shown;  // the text after "Search-► " in the message
  };
  const Case cases[] = {
      {"abc", 2, "ABC"},         // twice on a line counts once; "xyzab" + "c..." is not found
      {"ABC", 2, "ABC"},
      {"word", 2, "WORD"},
      {" word ", 1, " WORD "},   // only at the end of a short line, where blanks fill it
      {"*", 1, "*"},
      {"?", 1, "?"},
      {"é", 2, "É"},             // the accented letter matches its capital
      {"line 2", 2, "LINE 2"},   // the generated pages: "... line 2" on pages 2 and 3
      {"zzz", 0, "ZZZ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ScriptedReader r;
    write_book(r.dir.path(), matching_book());
    r.script.keys({"Down", "T", "W"}).type(c.typed).key("Enter");
    r.script.check([&](const forms::Screen&) {
      EXPECT_TRUE(on_screen(r, "RESULTS")) << r.screen_text();
      EXPECT_TRUE(on_screen(r, std::string("Search-► ") + c.shown)) << r.screen_text();
      EXPECT_TRUE(on_screen(r, "Finds──► " + std::to_string(c.lines) + " ")) << r.screen_text();
    });
    r.script.key("Enter");
    r.script.check([&](const forms::Screen&) {
      // Back on the page where the count began; the count clears the line marker first.
      const reader::ReaderWindow& w = r.app().window;
      EXPECT_EQ(w.selected_page(), 1);
      EXPECT_EQ(r.app().state.page.line_marker, 0);
      EXPECT_FALSE(r.app().state.search.search_running);
      EXPECT_TRUE(w.page_list_focused());
    });
    expect_count_left_behind(r, c.lines > 0);
    EXPECT_FALSE(r.run().exited);
  }
}

TEST(WordLineCount, StopGivesAnAbortedCount) {
  ScriptedReader r;
  write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Long", {3000}));
  r.script.key("W").type("line 1 ").key("Enter");
  r.script.busy_key("Space");  // any key on the stop window stops the count
  r.script.check([&](const forms::Screen&) {
    EXPECT_TRUE(on_screen(r, "SEARCH ABORTED")) << r.screen_text();
    EXPECT_TRUE(on_screen(r, "Count NOT Complete"));
    EXPECT_TRUE(on_screen(r, "Search-► LINE 1 "));
    EXPECT_FALSE(on_screen(r, "Finds──► 3000 "));
    EXPECT_FALSE(r.app().search().form3.visible);
  });
  r.script.key("Enter");
  r.script.check([&](const forms::Screen&) {
    EXPECT_EQ(r.app().window.selected_page(), 0);  // back at the start
  });
  expect_count_left_behind(r, true);
  EXPECT_FALSE(r.run().exited);
}

TEST(WordLineCount, EmptyTextCountsNothing) {
  ScriptedReader r;
  write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Short", {2}));
  r.script.key("W").type("   ").key("Enter");
  r.script.check([&](const forms::Screen&) { EXPECT_FALSE(on_screen(r, "RESULTS")); });
  EXPECT_FALSE(r.run().exited);
  EXPECT_EQ(r.app().return_points.list().count(), 0);
}

TEST(WordLineCount, ALargeBookCountedOnSeveralThreadsGivesTheSameNumber) {
  // 3,000 pages: read and matched on worker threads. "line 1 " is on line 1 of every page;
  // "line 1" also on lines 10 to 18.
  for (const auto& [typed, count] : {std::pair{"line 1 ", 3000}, std::pair{"line 1", 30000}}) {
    SCOPED_TRACE(typed);
    ScriptedReader r;
    write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Long", {1000, 2000}));
    r.script.key("W").type(typed).key("Enter");
    r.script.check([&, count = count](const forms::Screen&) {
      EXPECT_TRUE(on_screen(r, "RESULTS")) << r.screen_text();
      EXPECT_TRUE(on_screen(r, "Finds──► " + std::to_string(count) + " ")) << r.screen_text();
    });
    r.script.key("Enter");
    EXPECT_FALSE(r.run().exited);
  }
}

}  // namespace word_count_test
