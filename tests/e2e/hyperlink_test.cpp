// Word pick with the real mouse: a click on a line starts it, a click on a named link's word
// follows the link to its hyperflag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/book_writer.hpp"
#include "records/location_record.hpp"
#include "support/book_builder.hpp"
#include "support/temp_dir.hpp"
#include "support/tmux_session.hpp"

namespace hyperlink_test {

namespace {

using testing_support::BookSpec;
using testing_support::generated_line;
using testing_support::TempDir;
using testing_support::TmuxSession;

TEST(HyperlinkTerminal, PickAWordAndFollowANamedLink) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed; it runs these tests";
  TempDir books;
  BookSpec book = BookSpec::simple("DATA.ABC", "Linked Book", {4});
  book.chapters[0].page_lines = {{"see \x15Glossary] for terms"}};
  testing_support::write_book(books.path(), book);
  records::LocationBuffer flag = records::blank_location();
  records::LocationRecord rec(flag);
  rec.set_name("GLOSSARY");
  rec.set_book_file("DATA.ABC");
  rec.set_chapter_number(1);
  rec.set_page_index(2);
  rec.set_page_record(6);
  rec.set_line_marker(5);
  records::write_location_file(books.path() / "ABC.HRK", std::vector{flag});

  TmuxSession t(TmuxSession::reader_on(books.path()));
  ASSERT_TRUE(t.wait_for_text("see §Glossary] for terms")) << t.last_screen();
  // Line 1 is screen row 4; its text starts at column 17.
  t.mouse_press(17, 4, 1, TmuxSession::MouseProtocol::sgr);
  t.mouse_release(17, 4, 1, TmuxSession::MouseProtocol::sgr);
  ASSERT_TRUE(t.wait_for_text("Left Click - WORD SEARCH / Right Click - ABORT")) << t.last_screen();
  t.mouse_press(24, 4, 1, TmuxSession::MouseProtocol::sgr);
  t.mouse_release(24, 4, 1, TmuxSession::MouseProtocol::sgr);
  ASSERT_TRUE(t.wait_for_text(generated_line(1, 3, 1))) << t.last_screen();
  EXPECT_EQ(t.last_screen().find("WORD SEARCH"), std::string::npos) << t.last_screen();

  ASSERT_TRUE(testing_support::quits_with_q(t));
}

}  // namespace

}  // namespace hyperlink_test
