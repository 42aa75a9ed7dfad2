// Installing a book on a real terminal: a start without books opens the install dialog, the
// keyboard picks a directory drive and its book, and the reader opens the book.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/book_builder.hpp"
#include "support/temp_dir.hpp"
#include "support/tmux_session.hpp"

namespace install_terminal_test {

using namespace testing_support;

TEST(InstallTerminal, InstallsFromADirectoryDriveAndOpensTheBook) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed; it runs these tests";
  TempDir books;
  TempDir disk;
  write_book(disk.path(), BookSpec::simple("DATA.ABC", "Disk Book", {2}));
  disk.write_file("BOOK1.IND", "\"\",\"\",\"\\DATA.ABC\",\"Disk Book\",2,\"\",0,0\r\n");

  TmuxSession::Options options = TmuxSession::reader_on(books.path());
  options.env.push_back({"READER_DRIVES", "A=" + disk.path().string()});
  TmuxSession t(options);
  ASSERT_TRUE(t.wait_for_text("Install New Book")) << t.last_screen();
  ASSERT_TRUE(t.wait_for_text("C: " + books.path().string())) << t.last_screen();
  t.send_keys({"a"});
  ASSERT_TRUE(t.wait_for_text("│A: ")) << t.last_screen();
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for_text(" 1 of 1")) << t.last_screen();
  EXPECT_NE(t.last_screen().find("Disk Book"), std::string::npos) << t.last_screen();
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for_text("Disk Book - Chapter 1")) << t.last_screen();
  EXPECT_TRUE(books.exists("DATA.ABC"));

  t.send_keys({"q"});
  ASSERT_TRUE(t.wait_for_text("Exit Program")) << t.last_screen();
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_exit()) << t.last_screen();
  EXPECT_EQ(t.exit_status(), 0);
}

}  // namespace install_terminal_test
