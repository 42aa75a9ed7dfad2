// A search with the real keyboard and mouse: Find, the text, Enter; Next at the hits; then the
// stop window's Quit clicked while the scan runs through a long, empty stretch of the book. The
// dialog's choices from the keyboard, with the terminal's cursor on the mark of the one in hand.
#include <gtest/gtest.h>

#include <string>

#include "support/book_builder.hpp"
#include "support/temp_dir.hpp"
#include "support/tmux_session.hpp"

namespace search_test {

namespace {

using testing_support::BookSpec;
using testing_support::generated_line;
using testing_support::TempDir;
using testing_support::TmuxSession;

TEST(SearchTerminal, FindStepWithNextAndStopWithTheStopWindow) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed; it runs these tests";
  TempDir books;
  // Three pages of text, then some ten million blank pages (a sparse file) to scan.
  constexpr std::int32_t kPages = 10'000'000;
  testing_support::write_sparse_book(books.path(), "DATA.BIG",
                                     static_cast<std::uint64_t>(kPages + 10) * 1200, kPages);

  TmuxSession t(TmuxSession::reader_on(books.path()));
  ASSERT_TRUE(t.wait_for_text("Chapter 1 page 1 line 1")) << t.last_screen();
  t.send_text("f");
  ASSERT_TRUE(t.wait_for_text("Enter EXACT Text")) << t.last_screen();
  t.send_text("line 18");
  t.send_keys({"Enter"});
  // The first hit: page 1, the result bar up.
  ASSERT_TRUE(t.wait_for_text("Finds-► 1")) << t.last_screen();
  ASSERT_TRUE(t.wait_for_text("│Next│")) << t.last_screen();
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for_text("Finds-► 2")) << t.last_screen();
  EXPECT_NE(t.last_screen().find(generated_line(1, 2, 1)), std::string::npos) << t.last_screen();
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for_text("Finds-► 3")) << t.last_screen();
  t.send_keys({"Enter"});
  // Now the scan runs over the blank pages with only the stop window up.
  ASSERT_TRUE(t.wait_for_text_gone("│Next│")) << t.last_screen();
  t.mouse_press(60, 23, 1, TmuxSession::MouseProtocol::sgr);
  t.mouse_release(60, 23, 1, TmuxSession::MouseProtocol::sgr);
  // Stopped on a blank page somewhere past the text (going there opens the long chapter again,
  // with "...Standby..." meanwhile), and the reader goes on working.
  ASSERT_TRUE(t.wait_until(
      [](const std::string& s) {
        return s.find("Finds-►") == std::string::npos && s.find("Standby") == std::string::npos &&
               s.find("Chapter 1 page") == std::string::npos;
      },
      std::chrono::milliseconds(5000)))
      << t.last_screen();
  EXPECT_EQ(t.last_screen().find("Quit"), std::string::npos) << t.last_screen();
  ASSERT_TRUE(testing_support::quits_with_q(t));
}

TEST(SearchTerminal, DialogChoicesWithTheCursorOnTheirMark) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed; it runs these tests";
  TempDir books;
  testing_support::write_book(books.path(), BookSpec::simple("DATA.ABC", "Choices", {2}));
  TmuxSession t(TmuxSession::reader_on(books.path()));
  ASSERT_TRUE(t.wait_for_text(generated_line(1, 1, 1))) << t.last_screen();
  auto cursor_at = [&t](const std::string& where) {
    return t.wait_until([&](const std::string&) {
      return t.pane_format("#{cursor_flag} #{cursor_x},#{cursor_y}") == "1 " + where;
    });
  };
  t.send_text("f");
  ASSERT_TRUE(t.wait_for_text("Enter EXACT Text")) << t.last_screen();
  t.send_text("kludge");
  EXPECT_TRUE(cursor_at("12,15")) << t.pane_format("#{cursor_flag} #{cursor_x},#{cursor_y}");
  t.send_keys({"Tab"});  // Normal
  EXPECT_TRUE(cursor_at("8,11")) << t.pane_format("#{cursor_flag} #{cursor_x},#{cursor_y}");
  t.send_keys({"Tab"});  // Auto Mark
  EXPECT_TRUE(cursor_at("8,12")) << t.pane_format("#{cursor_flag} #{cursor_x},#{cursor_y}");
  t.send_keys({"Space"});
  EXPECT_TRUE(t.wait_for_text("(•) Auto Mark")) << t.last_screen();
  EXPECT_TRUE(cursor_at("12,15")) << t.pane_format("#{cursor_flag} #{cursor_x},#{cursor_y}");
  t.send_keys({"Enter"});
  // Searched for the text as typed, without a blank from the Space.
  EXPECT_TRUE(t.wait_for_text("S─►│kludge│")) << t.last_screen();
  ASSERT_TRUE(testing_support::quits_with_q(t));
}

}  // namespace

}  // namespace search_test
