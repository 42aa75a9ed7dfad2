// A search with the real keyboard and mouse: Find, the text, Enter; Next at the hits; then the
// stop window's Quit clicked while the scan runs through a long, empty stretch of the book.
#include <gtest/gtest.h>

#include <string>

#include "support/book_builder.hpp"
#include "support/temp_dir.hpp"
#include "support/tmux_session.hpp"

namespace {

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

}  // namespace
