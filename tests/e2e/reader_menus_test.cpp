// The reader's menus in a real terminal: an F-key shortcut and an Alt+letter reach the entries
// they name, and a mouse click on the menu bar opens a menu.
#include <gtest/gtest.h>

#include <string>

#include "support/book_builder.hpp"
#include "support/temp_dir.hpp"
#include "support/tmux_session.hpp"

namespace reader_menus_test {

namespace {

using testing_support::BookSpec;
using testing_support::TempDir;
using testing_support::TmuxSession;

TEST(ReaderMenusTerminal, ShortcutAltLetterAndMouseReachTheirEntries) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed; it runs these tests";
  TempDir books;
  testing_support::write_book(books.path(), BookSpec::simple("DATA.ABC", "Alpha", {2}));
  testing_support::write_book(books.path(), BookSpec::simple("DATA.DEF", "Delta", {2}));

  TmuxSession t(TmuxSession::reader_on(books.path()));
  ASSERT_TRUE(t.wait_for_text("Alpha - Chapter 1")) << t.last_screen();

  // F1: the help screen, titled with the program version.
  t.send_keys({"F1"});
  ASSERT_TRUE(t.wait_for_text("Tab = Chap or Page Toggle")) << t.last_screen();
  EXPECT_NE(t.last_screen().find("Read V-8.3"), std::string::npos);
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for_text_gone("Tab = Chap or Page Toggle")) << t.last_screen();

  // Alt+M opens the main menu; Enter on "Book Select" shows the book list; Enter opens Delta.
  t.send_keys({"M-m"});
  ASSERT_TRUE(t.wait_for_text("Book Select")) << t.last_screen();
  for (int i = 0; i < 6; ++i) t.send_keys({"Down"});  // Help, About, Print, Disk, Set, Go, Book
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for_text("Delta")) << t.last_screen();
  t.send_keys({"Down", "Enter"});
  ASSERT_TRUE(t.wait_for_text("Delta - Chapter 1")) << t.last_screen();

  // A click on "View" in the menu bar opens that menu.
  t.mouse_press(8, 0, 1, TmuxSession::MouseProtocol::sgr);
  t.mouse_release(8, 0, 1, TmuxSession::MouseProtocol::sgr);
  ASSERT_TRUE(t.wait_for_text("Edit Footnote")) << t.last_screen();
  t.send_keys({"Escape"});  // (a key sent right after Esc would read as Alt+key)
  ASSERT_TRUE(t.wait_for_text_gone("Edit Footnote")) << t.last_screen();
  ASSERT_TRUE(testing_support::quits_with_q(t));
}

}  // namespace

}  // namespace reader_menus_test
