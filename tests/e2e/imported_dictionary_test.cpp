// A dictd dictionary imported with bookc --import dictd, opened in the reader in a terminal: a
// click on a cross-reference of an entry goes to the entry it names.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/dictd_fixture.hpp"
#include "support/shell_command.hpp"
#include "support/temp_dir.hpp"
#include "support/tmux_session.hpp"

namespace imported_dictionary_test {

namespace {

using testing_support::DictdFixture;
using testing_support::run_command;
using testing_support::shell_quoted;
using testing_support::TempDir;
using testing_support::TmuxSession;

// The screen cell (column, row) where `text` begins, counting characters, not bytes.
std::pair<int, int> cell_of(const std::string& screen, const std::string& text) {
  std::istringstream rows(screen);
  std::string row;
  for (int y = 0; std::getline(rows, row); ++y) {
    std::size_t at = row.find(text);
    if (at == std::string::npos) continue;
    int column = 0;
    for (std::size_t i = 0; i < at; ++i)
      if ((static_cast<unsigned char>(row[i]) & 0xC0) != 0x80) ++column;
    return {column, y};
  }
  return {-1, -1};
}

TEST(ImportedDictionaryTerminal, AClickOnACrossReferenceGoesToItsEntry) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed; it runs these tests";
  TempDir dir;
  DictdFixture d;
  d.add({"00-database-short"}, "00-database-short\n     Fruit for the Terminal\n");
  d.add({"apple"}, "apple\n   A round fruit, sweeter than a {quince}.\n");
  d.add({"banana"}, "banana\n   Long and yellow, and not a quince at all.\n");
  d.add({"quince"}, "quince\n   A hard yellow fruit, best cooked.\n");
  d.write((dir / "fruit").string(), true);
  testing_support::CommandOutcome made = run_command(
      shell_quoted(BOOKC_BINARY) + " --import dictd " + shell_quoted((dir / "fruit").string()) +
      " -o " + shell_quoted((dir / "books").string()));
  ASSERT_EQ(made.status, 0) << made.output;

  TmuxSession t(TmuxSession::reader_on(dir / "books"));
  ASSERT_TRUE(t.wait_for_text("A round fruit, sweeter than a §quince].")) << t.last_screen();
  EXPECT_EQ(t.last_screen().find("best cooked"), std::string::npos) << t.last_screen();
  const auto [column, row] = cell_of(t.last_screen(), "§quince]");
  ASSERT_GE(row, 0) << t.last_screen();
  // A click on the line starts word pick; a click on the link follows it.
  t.mouse_press(column, row, 1, TmuxSession::MouseProtocol::sgr);
  t.mouse_release(column, row, 1, TmuxSession::MouseProtocol::sgr);
  ASSERT_TRUE(t.wait_for_text("Left Click - WORD SEARCH / Right Click - ABORT")) << t.last_screen();
  t.mouse_press(column + 2, row, 1, TmuxSession::MouseProtocol::sgr);
  t.mouse_release(column + 2, row, 1, TmuxSession::MouseProtocol::sgr);
  ASSERT_TRUE(t.wait_for_text("A hard yellow fruit, best cooked.")) << t.last_screen();
  EXPECT_EQ(t.last_screen().find("sweeter than"), std::string::npos) << t.last_screen();
  // Not a search for the word, which would stop at the banana first.
  EXPECT_EQ(t.last_screen().find("not a quince"), std::string::npos) << t.last_screen();

  ASSERT_TRUE(testing_support::quits_with_q(t));
}

}  // namespace

}  // namespace imported_dictionary_test
