// Book marks with the real keyboard and mouse: two marks set in a terminal, then the first one
// chosen with the mouse in the marker list takes the reader back to its page and line.
#include <gtest/gtest.h>

#include <string>

#include "records/book_writer.hpp"
#include "records/location_record.hpp"
#include "support/book_builder.hpp"
#include "support/temp_dir.hpp"
#include "support/tmux_session.hpp"

namespace book_marks_test {

namespace {

using testing_support::BookSpec;
using testing_support::generated_line;
using testing_support::TempDir;
using testing_support::TmuxSession;

TEST(BookMarksTerminal, SetTwoMarksAndGoBackToTheFirstWithTheMouse) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed; it runs these tests";
  TempDir books;
  testing_support::write_book(books.path(), BookSpec::simple("DATA.ABC", "Marked Book", {4, 3}));

  TmuxSession t(TmuxSession::reader_on(books.path()));
  ASSERT_TRUE(t.wait_for_text("Marked Book - Chapter 1")) << t.last_screen();

  // First mark: page 2, the top line marked, the default name accepted.
  t.send_keys({"Down"});
  ASSERT_TRUE(t.wait_for_text(generated_line(1, 2, 1))) << t.last_screen();
  t.send_text("ts");
  ASSERT_TRUE(t.wait_for_text("Set")) << t.last_screen();
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for_text("SetABC-001")) << t.last_screen();
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for_text_gone("SetABC-001")) << t.last_screen();

  // Second mark: chapter 2, page 3, named by hand.
  t.send_keys({"Down", "Down", "Down", "Down", "Down"});
  ASSERT_TRUE(t.wait_for_text(generated_line(2, 3, 1))) << t.last_screen();
  t.send_text("s");
  ASSERT_TRUE(t.wait_for_text("Set")) << t.last_screen();
  t.send_text("later");
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for_text_gone("Setlater")) << t.last_screen();

  ASSERT_EQ(records::read_location_file(books.path() / "ABC.MRK").size(), 2u);

  // The marker list over the page: ABC-001 first, LATER below it. A left click on ABC-001.
  t.send_text("g");
  ASSERT_TRUE(t.wait_for_text("[ Del = Kill Marker ]")) << t.last_screen();
  ASSERT_TRUE(t.wait_for_text("LATER")) << t.last_screen();
  t.mouse_press(17, 3, 1, TmuxSession::MouseProtocol::sgr);
  t.mouse_release(17, 3, 1, TmuxSession::MouseProtocol::sgr);
  ASSERT_TRUE(t.wait_for_text_gone("[ Del = Kill Marker ]")) << t.last_screen();
  ASSERT_TRUE(t.wait_for_text(generated_line(1, 2, 1))) << t.last_screen();
  EXPECT_NE(t.last_screen().find("Marked Book - Chapter 1"), std::string::npos) << t.last_screen();

  ASSERT_TRUE(testing_support::quits_with_q(t));

  auto stored = records::read_location_file(books.path() / "ABC.MRK");
  ASSERT_EQ(stored.size(), 2u);
  records::ConstLocationRecord first(stored[0]);
  EXPECT_EQ(first.name(), "ABC-001");
  EXPECT_EQ(first.page_index(), 1);
  EXPECT_EQ(first.line_marker(), 1);
  EXPECT_EQ(records::ConstLocationRecord(stored[1]).name(), "LATER");
}

}  // namespace

}  // namespace book_marks_test
