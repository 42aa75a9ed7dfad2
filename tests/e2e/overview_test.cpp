// The overview with the real keyboard and mouse: O draws the chart of the book over the page,
// and a click into a chapter's column opens that chapter at the page of the clicked height.
#include <gtest/gtest.h>

#include <string>

#include "support/book_builder.hpp"
#include "support/temp_dir.hpp"
#include "support/tmux_session.hpp"

namespace overview_test {

namespace {

using testing_support::BookSpec;
using testing_support::generated_line;
using testing_support::TempDir;
using testing_support::TmuxSession;

TEST(OverviewTerminal, OpenTheChartAndClickIntoAChapter) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed; it runs these tests";
  TempDir books;
  testing_support::write_book(books.path(), BookSpec::simple("DATA.ABC", "Chart Book", {20, 10, 20}));

  TmuxSession t(TmuxSession::reader_on(books.path()));
  ASSERT_TRUE(t.wait_for_text("Chart Book - Chapter 1")) << t.last_screen();

  t.send_text("o");
  ASSERT_TRUE(t.wait_for_text("= Current Loc")) << t.last_screen();
  ASSERT_TRUE(t.wait_for_text("Chapters ─► 3  Pages ─► 50")) << t.last_screen();
  ASSERT_TRUE(t.wait_for_text("[ 1 - 3 ]")) << t.last_screen();

  // Chapter 2 (10 pages beside the longest 20) is column 1; its row 12 is page 9.
  t.mouse_press(18, 16, 1, TmuxSession::MouseProtocol::sgr);
  t.mouse_release(18, 16, 1, TmuxSession::MouseProtocol::sgr);
  ASSERT_TRUE(t.wait_for_text_gone("= Current Loc")) << t.last_screen();
  ASSERT_TRUE(t.wait_for_text(generated_line(2, 9, 1))) << t.last_screen();
  EXPECT_NE(t.last_screen().find("Chart Book - Chapter 2"), std::string::npos) << t.last_screen();
  ASSERT_TRUE(t.wait_for_text("[ F1 - Help ]")) << t.last_screen();

  t.send_text("q");
  ASSERT_TRUE(t.wait_for_text("Exit Program")) << t.last_screen();
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_exit()) << t.last_screen();
  EXPECT_EQ(t.exit_status(), 0);
}

}  // namespace

}  // namespace overview_test
