// The return points and the return list: what each search pushes, which points the list shows,
// the "R-n" count, and going back with the Return command.
#include <gtest/gtest.h>

#include <string>

#include "support/book_builder.hpp"
#include "support/scripted_reader.hpp"
#include "support/text_helpers.hpp"
#include "text/cp850.hpp"

namespace return_points_test {

using namespace testing_support;

namespace {

std::string caption_of(const std::string& text) { return "S\xC4\x10\xB3" + text + "\xB3"; }

// Three pages; "alpha" on page 2, nothing else is found.
void write_alpha_book(ScriptedReader& r) {
  BookSpec book = BookSpec::simple("DATA.ABC", "Returns", {3});
  book.chapters[0].page_lines = {{"page one"}, {"alpha on page two"}};
  write_book(r.dir.path(), book);
}

// The "R-n" label as the screen shows it.
std::string return_count(const forms::Screen& s) { return cells(s, 23, 74, 77); }
std::string shown_count(const std::string& caption) { return text::cp850_to_utf8(pad(caption, 4)); }

std::vector<std::string> listed(ScriptedReader& r) {
  std::vector<std::string> items;
  forms::ListBox& l = r.app().return_points.list();
  for (int i = 0; i < l.count(); ++i) items.push_back(l.item(i));
  return items;
}

}  // namespace

TEST(ReturnPoints, ACompleteSearchThenAFind) {
  ScriptedReader r;
  write_alpha_book(r);
  r.script.key("F").type("alpha").key("Enter").key("n");  // runs to its end
  // From the menu (a key in the page list would empty the return label first). The dialog
  // keeps the last text: it is rubbed out.
  r.script.key("F7").keys({"Backspace", "Backspace", "Backspace", "Backspace", "Backspace"});
  r.script.type("omega").key("Enter");  // finds nothing
  EXPECT_FALSE(r.run().exited);
  EXPECT_EQ(listed(r), (std::vector<std::string>{caption_of("omega"), caption_of("alpha"), caption_of("alpha")}));
  const reader::ReturnPoints& points = r.app().return_points;
  // The second search's two points are both where it began.
  EXPECT_EQ(points.point(1).page_record, points.point(2).page_record);
  EXPECT_EQ(points.point(2).page_record, points.point(3).page_record);
  EXPECT_EQ(return_count(r.script.screen()), shown_count("R-3"));
  EXPECT_TRUE(r.app().window.return_count_shown());
}

TEST(ReturnPoints, AStoppedSearchThenAFind) {
  ScriptedReader r;
  write_alpha_book(r);
  r.script.key("F").type("alpha").key("Enter").key("q");  // stopped at its hit
  r.script.check([&](const forms::Screen&) { EXPECT_EQ(r.app().window.return_label(), ""); });
  r.script.key("F").keys({"Backspace", "Backspace", "Backspace", "Backspace", "Backspace"});
  r.script.type("omega").key("Enter");
  EXPECT_FALSE(r.run().exited);
  EXPECT_EQ(listed(r), std::vector<std::string>{caption_of("omega")});
  const reader::ReturnPoints& points = r.app().return_points;
  EXPECT_EQ(points.point(2).caption, "");  // the empty label made the newest point's caption
  EXPECT_EQ(points.point(3).caption, "");  // empty, so the first search's start left the list
  EXPECT_EQ(return_count(r.script.screen()), shown_count("R-1"));
}

TEST(ReturnPoints, TheListKeepsTheNewest19) {
  ScriptedReader r;
  write_alpha_book(r);
  r.script.check([&](const forms::Screen&) {
    for (int i = 1; i <= 25; ++i) {
      r.app().window.set_return_label("P" + std::to_string(i));
      r.app().return_points.push_return_point();
    }
  });
  EXPECT_FALSE(r.run().exited);
  std::vector<std::string> items = listed(r);
  ASSERT_EQ(items.size(), 19u);
  EXPECT_EQ(items.front(), "P25");
  EXPECT_EQ(items.back(), "P7");
  EXPECT_EQ(r.app().window.return_count_text(), "R-19");  // set after the last screen was shown
  // Longest caption 3 + 1 + 4; 19 entries + 2 rows.
  EXPECT_EQ(r.app().return_points.form8.width, 8);
  EXPECT_EQ(r.app().return_points.form8.height, 21);
}

TEST(ReturnPoints, ReturnGoesToTheChosenPointPastEmptyCaptions) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;  // in the return list
    int click_button;               // 0: none
    int page;                       // where the reader is afterwards (from 1)
    const char* label;
  };
  const Case cases[] = {
      {"the second listed point", {"Down", "Enter"}, 0, 1, "B"},
      {"the first", {"Enter"}, 0, 3, "A"},
      {"a left click on the second", {}, 1, 1, "B"},
      {"Esc stays", {"Esc"}, 0, 2, ""},
      {"the right button stays", {}, 2, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedReader r;
    write_alpha_book(r);
    auto push = [&](const char* caption) {
      r.script.check([&r, caption](const forms::Screen&) {
        r.app().window.set_return_label(caption);
        r.app().return_points.push_return_point();
      });
    };
    // B on page 1, an empty caption on page 3, A on page 3; then the reader on page 2.
    push("B");
    r.script.keys({"Down", "Down"});
    push("");
    push("A");
    r.script.key("Up");
    r.script.check([&](const forms::Screen&) { r.app().window.set_return_label(""); });
    r.script.key("R");
    r.script.check([&](const forms::Screen&) {
      EXPECT_TRUE(r.app().return_points.form8.visible);
      EXPECT_EQ(r.app().return_points.list().list_index(), 0);
    });
    for (const std::string& k : c.keys) r.script.key(k);
    if (c.click_button == 1) r.script.click(17, 4, 1);  // the second entry
    if (c.click_button == 2) r.script.click(17, 4, 2);
    EXPECT_FALSE(r.run().exited);
    EXPECT_EQ(r.app().window.selected_page(), c.page - 1);
    EXPECT_EQ(r.app().window.return_label(), c.label);
    EXPECT_EQ(r.app().state.search.result_code.value(), 0);
    EXPECT_FALSE(r.app().return_points.form8.visible);
  }
}

TEST(ReturnPoints, ReturnWithAnEmptyListDoesNothing) {
  ScriptedReader r;
  write_alpha_book(r);
  r.script.keys({"Down", "R"});
  r.script.check([&](const forms::Screen&) { EXPECT_FALSE(r.app().return_points.form8.visible); });
  EXPECT_FALSE(r.run().exited);
  EXPECT_EQ(r.app().window.selected_page(), 1);
  EXPECT_FALSE(r.app().window.return_count_shown());
}

}  // namespace return_points_test
