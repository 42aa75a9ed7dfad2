// Paging through a book with the real keyboard and mouse: the reader in a terminal moves
// between pages and chapters, wraps at both ends, chooses a chapter, follows the labels and the
// lists under the mouse, and ends after the exit question.
#include <gtest/gtest.h>

#include <string>

#include "support/book_builder.hpp"
#include "support/temp_dir.hpp"
#include "support/tmux_session.hpp"

namespace reader_paging_test {

namespace {

using testing_support::BookSpec;
using testing_support::generated_line;
using testing_support::TempDir;
using testing_support::TmuxSession;
using Protocol = TmuxSession::MouseProtocol;

// The page's first and last lines and the chapter in the title line are on the screen.
bool shows(TmuxSession& t, int chapter, int page) {
  const std::string title = "Paging Book - Chapter " + std::to_string(chapter);
  return t.wait_until([&](const std::string& s) {
    return s.find(title) != std::string::npos &&
           s.find(generated_line(chapter, page, 1) + " ") != std::string::npos &&
           s.find(generated_line(chapter, page, 18)) != std::string::npos;
  });
}

void click(TmuxSession& t, int col, int row, int button = 1) {
  t.mouse_press(col, row, button, Protocol::sgr);
  t.mouse_release(col, row, button, Protocol::sgr);
}

TEST(ReaderPagingTerminal, KeysAndMouseThroughABook) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed; it runs these tests";
  TempDir books;
  testing_support::write_book(books.path(), BookSpec::simple("DATA.ABC", "Paging Book", {3, 2}));

  TmuxSession t(TmuxSession::reader_on(books.path()));
  ASSERT_TRUE(shows(t, 1, 1)) << t.last_screen();

  // Keys: down into the next chapter, up back into the last page of the first, and up past the
  // book's first page to the last page of the last chapter.
  t.send_keys({"Down"});
  ASSERT_TRUE(shows(t, 1, 2)) << t.last_screen();
  t.send_keys({"Down", "Down"});
  ASSERT_TRUE(shows(t, 2, 1)) << t.last_screen();
  t.send_keys({"Up"});
  ASSERT_TRUE(shows(t, 1, 3)) << t.last_screen();
  t.send_keys({"Home", "Up"});
  ASSERT_TRUE(shows(t, 2, 2)) << t.last_screen();
  t.send_keys({"Down"});
  ASSERT_TRUE(shows(t, 1, 1)) << t.last_screen();
  t.send_text("n");
  ASSERT_TRUE(shows(t, 1, 2)) << t.last_screen();
  t.send_keys({"End"});
  ASSERT_TRUE(shows(t, 1, 3)) << t.last_screen();

  // Chapter-select mode: Tab pre-selects the next chapter, Enter opens it.
  t.send_keys({"Tab"});
  ASSERT_TRUE(t.wait_for_text("[ ESC = EXIT ] / [ Return = Select ]")) << t.last_screen();
  t.send_keys({"Enter"});
  ASSERT_TRUE(shows(t, 2, 1)) << t.last_screen();

  // The mouse: "Chap" goes to the next chapter, "Page" to the next page, the right button on the
  // page list too, the left one picks a page entry, and the title line opens the first chapter.
  click(t, 5, 3);
  ASSERT_TRUE(shows(t, 1, 1)) << t.last_screen();
  click(t, 10, 3);
  ASSERT_TRUE(shows(t, 1, 2)) << t.last_screen();
  click(t, 11, 4, 3);
  ASSERT_TRUE(shows(t, 1, 3)) << t.last_screen();
  click(t, 11, 4);
  ASSERT_TRUE(shows(t, 1, 1)) << t.last_screen();
  click(t, 4, 5);  // the second chapter's entry
  ASSERT_TRUE(shows(t, 2, 1)) << t.last_screen();
  click(t, 40, 2);
  ASSERT_TRUE(shows(t, 1, 1)) << t.last_screen();

  // Esc asks; Cancel keeps reading, OK ends the program.
  t.send_keys({"Escape"});
  ASSERT_TRUE(t.wait_for_text("Exit Program")) << t.last_screen();
  t.send_keys({"Escape"});
  ASSERT_TRUE(t.wait_for_text_gone("Exit Program")) << t.last_screen();
  t.send_keys({"Down"});
  ASSERT_TRUE(shows(t, 1, 2)) << t.last_screen();
  t.send_keys({"Escape"});
  ASSERT_TRUE(t.wait_for_text("Exit Program")) << t.last_screen();
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_exit()) << t.last_screen();
  EXPECT_EQ(t.exit_status(), 0);
}

}  // namespace

}  // namespace reader_paging_test
