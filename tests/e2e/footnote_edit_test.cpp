// Editing a footnote with the real keyboard: the reader in a terminal creates the footnote file
// on request, takes the typed text and F10, and leaves the record in the file.
#include <gtest/gtest.h>
#include <signal.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>

#include "support/book_builder.hpp"
#include "support/temp_dir.hpp"
#include "support/tmux_session.hpp"

namespace footnote_edit_test {

namespace {

using testing_support::BookSpec;
using testing_support::TempDir;
using testing_support::TmuxSession;

constexpr std::size_t kRecord = 124;

std::string pad(std::string s) {
  s.resize(60, ' ');
  return s;
}

float stamp_of(std::string_view record) {
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i)
    bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(record[static_cast<std::size_t>(i)])) << (8 * i);
  return std::bit_cast<float>(bits);
}

TEST(FootnoteEditTerminal, TypedFootnoteReachesTheFile) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed; it runs these tests";
  TempDir books;
  testing_support::write_book(books.path(), BookSpec::simple("DATA.ABC", "Terminal Book", {2, 1}));

  TmuxSession t(TmuxSession::reader_on(books.path()));
  ASSERT_TRUE(t.wait_for_text("Terminal Book - Chapter 1")) << t.last_screen();

  t.send_keys({"Down"});
  ASSERT_TRUE(t.wait_for_text(testing_support::generated_line(1, 2, 1))) << t.last_screen();
  t.send_text("e");
  ASSERT_TRUE(t.wait_for_text("Make It ???")) << t.last_screen();
  EXPECT_NE(t.last_screen().find("ABC.FOT  Needed"), std::string::npos) << t.last_screen();
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for_text("[ Esc - Exit No Changes ]    [ F10 - Save Exit ]")) << t.last_screen();
  // One empty record per page, before anything is typed.
  const std::string empty = std::string(4, '\0') + std::string(120, ' ');
  EXPECT_EQ(books.read_file("ABC.FOT"), empty + empty + empty);

  t.send_text("Typed at the keyboard");
  ASSERT_TRUE(t.wait_for_text("Typed at the keyboard")) << t.last_screen();
  t.send_keys({"F10"});
  ASSERT_TRUE(t.wait_for_text_gone("[ F10 - Save Exit ]")) << t.last_screen();

  ASSERT_TRUE(testing_support::quits_with_q(t));

  const std::string file = books.read_file("ABC.FOT");
  ASSERT_EQ(file.size(), 3 * kRecord);
  EXPECT_EQ(file.substr(0, kRecord), empty);
  EXPECT_EQ(file.substr(2 * kRecord, kRecord), empty);
  const std::string edited = file.substr(kRecord, kRecord);
  EXPECT_GT(stamp_of(edited), 0.0f);
  EXPECT_EQ(edited.substr(4, 60), pad("Typed at the keyboard"));
  EXPECT_EQ(edited.substr(64, 60), pad(""));
}

// A footnote file for a book whose pages run into millions is long work: a termination signal
// during it ends the reader through its normal way out, with the terminal restored and no
// half-made footnote file left behind.
TEST(FootnoteEditTerminal, TerminationDuringALongCreation) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed; it runs these tests";
  TempDir books;
  const std::uint64_t length = 10ULL << 30;  // 10 GB, nearly all of it a hole
  const auto pages = static_cast<std::int32_t>(length / 1200 - 16);
  testing_support::write_sparse_book(books.path(), "DATA.ABC", length, pages);

  TmuxSession t(TmuxSession::reader_on(books.path()));
  ASSERT_TRUE(t.wait_for_text("Sparse Book - Chapter 1")) << t.last_screen();
  t.send_text("e");
  ASSERT_TRUE(t.wait_for_text("Make It ???")) << t.last_screen();
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for_text("...Standby...")) << t.last_screen();
  t.signal(SIGTERM);
  ASSERT_TRUE(t.wait_exit(std::chrono::milliseconds(5000))) << t.last_screen();
  EXPECT_EQ(t.exit_status(), 128 + SIGTERM);
  std::istringstream modes(t.stty_after());
  bool echo = false, icanon = false;
  for (std::string w; modes >> w;) {
    echo = echo || w == "echo";
    icanon = icanon || w == "icanon";
  }
  EXPECT_TRUE(echo && icanon) << t.stty_after();
  // Only the book is left: neither the footnote file nor its temporary.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(books.path()))
    names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"DATA.ABC"});
}

}  // namespace

}  // namespace footnote_edit_test
