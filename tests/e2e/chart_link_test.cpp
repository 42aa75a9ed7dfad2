// The demo guide's chart on a real terminal: compiled from its source with the chart in it, the
// guide's chart link opens it with two clicks of the mouse, the arrow keys move from cell to
// cell and Esc brings the page back.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "compiler.hpp"
#include "support/temp_dir.hpp"
#include "support/tmux_session.hpp"

namespace chart_link_test {

namespace {

using testing_support::TempDir;
using testing_support::TmuxSession;

// Where `text` stands on the screen: its row and the column of its first character.
std::optional<std::pair<int, int>> find_on_screen(const std::string& screen,
                                                  const std::string& text) {
  std::istringstream in(screen);
  int row = 0;
  for (std::string line; std::getline(in, line); ++row) {
    std::size_t at = line.find(text);
    if (at == std::string::npos) continue;
    int column = 0;
    for (std::size_t i = 0; i < at; ++i)
      if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;
    return std::make_pair(row, column);
  }
  return std::nullopt;
}

void click(TmuxSession& t, int column, int row) {
  t.mouse_press(column, row, 1, TmuxSession::MouseProtocol::sgr);
  t.mouse_release(column, row, 1, TmuxSession::MouseProtocol::sgr);
}

}  // namespace

TEST(ChartLinkTerminal, TheGuidesChartOpensFromItsLink) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed; it runs these tests";
  TempDir books;
  bookc::CompileOptions options;
  options.source = READER_SOURCE_DIR "/samples/guide.book";
  options.output_dir = books.path();
  bookc::CompileResult compiled = bookc::compile_book(options);
  ASSERT_TRUE(compiled.ok);
  ASSERT_TRUE(books.exists("master.crt"));

  TmuxSession t(TmuxSession::reader_on(books.path()));
  ASSERT_TRUE(t.wait_for_text("[ F1 - Help ]")) << t.last_screen();
  // J and the target's name: the chapter on links, whose pages hold the chart link.
  t.send_keys({"j"});
  ASSERT_TRUE(t.wait_for_text("Hyp")) << t.last_screen();
  t.send_text("Links");
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for_text("Books can carry links in their text.")) << t.last_screen();
  const std::string link = "♦Vkeys]";
  for (int page = 0; page < 3 && !find_on_screen(t.last_screen(), link); ++page) {
    t.send_keys({"Down"});
    t.wait_for_text(link, std::chrono::milliseconds(1000));
  }
  std::optional<std::pair<int, int>> at = find_on_screen(t.last_screen(), link);
  ASSERT_TRUE(at) << t.last_screen();
  const auto [row, column] = *at;

  // A click on the line starts word pick, a click on the link opens the chart.
  click(t, column, row);
  ASSERT_TRUE(t.wait_for_text("Left Click - WORD SEARCH")) << t.last_screen();
  click(t, column + 2, row);
  ASSERT_TRUE(t.wait_for_text("Use Arrow Keys / Esc = Exit")) << t.last_screen();
  ASSERT_TRUE(t.wait_for_text("Paging through a book")) << t.last_screen();
  EXPECT_NE(t.last_screen().find("Reader keys"), std::string::npos) << t.last_screen();
  EXPECT_NE(t.last_screen().find(" Paging │"), std::string::npos) << t.last_screen();

  t.send_keys({"Right"});
  ASSERT_TRUE(t.wait_for_text("The line marker")) << t.last_screen();
  EXPECT_NE(t.last_screen().find(" Line marker │"), std::string::npos) << t.last_screen();

  t.send_keys({"Escape"});
  ASSERT_TRUE(t.wait_for_text_gone("Use Arrow Keys / Esc = Exit")) << t.last_screen();
  ASSERT_TRUE(t.wait_for_text(link)) << t.last_screen();
  ASSERT_TRUE(testing_support::quits_with_q(t));
}

}  // namespace chart_link_test
