// The quick keys of the page list that are not moves: the legend, leaving the program with Esc
// and Q, the text colour keys, and the menu bar's shortcuts and colour entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/book_builder.hpp"
#include "support/scripted_reader.hpp"

namespace quick_keys_test {

using namespace testing_support;

namespace {

bool on_screen(const ScriptedReader& r, const std::string& text) {
  return r.screen_text().find(text) != std::string::npos;
}

ScriptedReader& with_book(ScriptedReader& r, std::vector<int> pages = {3, 2}) {
  write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "T", std::move(pages)));
  return r;
}


}  // namespace

TEST(Legend, TextByteForByte) {
  const std::string expected =
      " B - LM = Bottom    C - Comment Tog   D - Disk Write\r"
      " E - Edit  Foot     F - Find          G - Goto B Mark\r"
      " H - Help           I - Figure Link   J - Jump Hyp Lnk\r"
      " K - LM = Clear     L - Print Screen  M - LM = Middle\r"
      " N - Next Page      O - Overview      P - Picture Link\r"
      " Q - Quit           R - Goto R Mark   S - Set B Mark\r"
      " T - LM = Top       U - LM Up         V - View Chart\r"
      " W - Word Count     X - Footnote Tog Esc- Quit\r"
      "`='- Foregound     `-'- Background   Spc- LM Down\r"
      "\r"
      "                      Esc = Quit";
  EXPECT_EQ(reader::Navigation::quick_key_legend_text(), expected);
}

TEST(Legend, ShownByHAndClosedByEnter) {
  for (const char* key : {"H", "h"}) {
    SCOPED_TRACE(key);
    ScriptedReader r;
    with_book(r);
    r.script.keys({"T", key});
    r.script.check([&](const forms::Screen&) {
      EXPECT_TRUE(on_screen(r, "Quick Key Commands")) << r.screen_text();
      EXPECT_TRUE(on_screen(r, " Q - Quit           R - Goto R Mark   S - Set B Mark"));
      EXPECT_TRUE(on_screen(r, "`='- Foregound     `-'- Background   Spc- LM Down"));
      EXPECT_TRUE(on_screen(r, "                      Esc = Quit"));
      EXPECT_TRUE(on_screen(r, "OK"));
      EXPECT_FALSE(on_screen(r, "Cancel"));
    });
    r.script.key("Enter");
    r.script.check([&](const forms::Screen& s) {
      EXPECT_FALSE(on_screen(r, "Quick Key Commands"));
      EXPECT_EQ(r.app().state.page.line_marker, 1);  // the marked line stays marked
      EXPECT_EQ(s.get(17, 4).back, 3);
    });
    r.script.key("Down");
    EXPECT_FALSE(r.run().exited);
    EXPECT_EQ(r.app().window.selected_page(), 1);  // reading goes on
  }
}

// Esc and Q in the page list, Esc in the chapter list and the menu entry ask before the program
// ends; Enter answers OK, Esc Cancel.
TEST(Exit, AskedAndAnswered) {
  struct Case {
    std::vector<std::string> keys;  // up to the question
    const char* answer;
    bool exits;
  };
  const Case cases[] = {
      {{"Esc"}, "Enter", true},         {{"Esc"}, "Esc", false},
      {{"q"}, "Enter", true},           {{"Q"}, "Esc", false},
      {{"Tab", "Esc"}, "Enter", true},  {{"Tab", "Esc"}, "Esc", false},
      {{"Alt+M", "Q"}, "Enter", true},  {{"Alt+M", "Q"}, "Esc", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.front() + std::string(" ") + c.keys.back() + " answered by " + c.answer);
    ScriptedReader r;
    with_book(r);
    r.script.key("Down");
    for (const std::string& k : c.keys) r.script.key(k);
    r.script.check([&](const forms::Screen&) {
      EXPECT_TRUE(on_screen(r, "     Exit Program")) << r.screen_text();
      EXPECT_TRUE(on_screen(r, "Cancel"));
    });
    r.script.key(c.answer);
    r.script.check([&](const forms::Screen&) {
      EXPECT_FALSE(on_screen(r, "Exit Program")) << "asked a second time";
    });
    RunResult res = r.run();
    EXPECT_EQ(res.exited, c.exits);
    if (c.exits) {
      EXPECT_EQ(res.status, 0);
      continue;
    }
    // Cancel leaves the reader where it was.
    const reader::ReaderWindow& w = r.app().window;
    bool choosing = c.keys.front() == "Tab";
    EXPECT_EQ(w.in_chapter_select_mode(), choosing);
    EXPECT_EQ(r.app().window.chapter_list_focused(), choosing);
    EXPECT_EQ(w.page_list_focused(), !choosing);
    if (!choosing) {
      EXPECT_EQ(w.selected_page(), 1);
    }
  }
}

TEST(ColourKeys, StepTheTextColours) {
  struct Case {
    const char* key;
    int presses;
    int fore;
    int back;
  };
  const Case cases[] = {
      {"=", 9, 9, 7},   {"=", 15, 15, 7}, {"=", 16, 0, 7},  // 16 wraps to 0
      {"-", 1, 0, 8},   {"-", 8, 0, 15},  {"-", 9, 0, 0},   {"-", 10, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " x" + std::to_string(c.presses));
    ScriptedReader r;
    with_book(r);
    for (int i = 0; i < c.presses; ++i) r.script.key(c.key);
    EXPECT_FALSE(r.run().exited);
    EXPECT_EQ(r.app().state.colours.text_fore_colour, c.fore);
    EXPECT_EQ(r.app().state.colours.text_back_colour, c.back);
    for (int k = 1; k <= 18; ++k) {
      const forms::Label& l = r.app().window.text_line(k);
      EXPECT_EQ(l.fore_colour, c.fore) << "line " << k;
      EXPECT_EQ(l.back_colour, c.back) << "line " << k;
    }
    forms::Cell cell = r.script.screen().get(17, 4);
    EXPECT_EQ(cell.fore, c.fore);
    EXPECT_EQ(cell.back, c.back);
    EXPECT_EQ(r.app().window.selected_page(), 0);  // the keys do not move
    EXPECT_FALSE(r.dir.exists("def.dta"));              // nor save
  }
}

TEST(ColourMenu, EntriesSaveTheScheme) {
  struct Case {
    std::vector<std::string> keys;
    const char* saved;
  };
  const Case cases[] = {
      {{"Alt+M", "M"}, "0,7,7,0,0\r\n"},
      {{"Alt+M", "M", "Alt+M", "O"}, "0,3,0,7,-1\r\n"},
      {{"=", "=", "-", "Alt+M", "C"}, "0,3,2,8,-1\r\n"},
      {{"Alt+M", "M", "=", "Alt+M", "C"}, "0,7,8,0,0\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    ScriptedReader r;
    with_book(r);
    for (const std::string& k : c.keys) r.script.key(k);
    EXPECT_FALSE(r.run().exited);
    ASSERT_TRUE(r.dir.exists("def.dta"));
    EXPECT_EQ(r.dir.read_file("def.dta"), c.saved);
  }
}

// Each menu shortcut reaches its entry from the page list, and none works while a chapter is
// being chosen (the menus are disabled then).
TEST(MenuShortcuts, ReachTheirEntries) {
  struct Case {
    std::vector<std::string> keys;
    bool footnote_file;
    const char* effect;
  };
  const Case cases[] = {
      {{"F1"}, false, "help"},          {{"Alt+M", "H"}, false, "help"},
      {{"Alt+M", "A"}, false, "about"}, {{"F6"}, false, "book list"},
      {{"Alt+M", "B"}, false, "book list"},
      {{"F8"}, true, "footnote pane"},  {{"Alt+V", "F"}, true, "footnote pane"},
      {{"F8"}, false, "nothing"},       {{"Tab", "F1"}, false, "nothing"},
      {{"Tab", "F6"}, false, "nothing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.front() + " " + c.keys.back() + " gives " + c.effect);
    ScriptedReader r;
    with_book(r);
    if (c.footnote_file) r.dir.write_file("ABC.FOT", "");
    for (const std::string& k : c.keys) r.script.key(k);
    EXPECT_FALSE(r.run().exited);
    const std::string effect = c.effect;
    forms::ListBox& book_list = r.app().window.book_list();
    EXPECT_EQ(on_screen(r, "H = Quick Key Help") && on_screen(r, "Read V-8.3"), effect == "help")
        << r.screen_text();
    EXPECT_EQ(on_screen(r, "Copyright (c) Notice"), effect == "about");
    EXPECT_EQ(book_list.visible, effect == "book list");
    EXPECT_EQ(r.ui().focused() == &book_list, effect == "book list");
    EXPECT_EQ(r.app().state.page.footnote_pane_open, effect == "footnote pane");
  }
}

// Letters typed with Ctrl or Alt held are not the page list's letters: Ctrl+Q and Ctrl+S (which
// reach the reader as keys, flow control being off) and their like change nothing.
TEST(QuickKeys, LettersWithCtrlAreNotCommands) {
  ScriptedReader r;
  with_book(r);
  r.script.keys({"Ctrl+Q", "Ctrl+T", "Ctrl+N", "Ctrl+S", "Ctrl+B"});
  r.script.check([&](const forms::Screen&) {
    EXPECT_FALSE(on_screen(r, "Exit Program")) << r.screen_text();
    EXPECT_EQ(r.app().state.page.line_marker, 0);
    EXPECT_EQ(r.app().window.selected_page(), 0);
  });
  EXPECT_FALSE(r.run().exited);
}

}  // namespace quick_keys_test
