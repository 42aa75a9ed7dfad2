// The reader started in a directory of books on a real terminal: the first screen is the one
// the toolkit drew (the same cells as on the scripted back end), and Q with OK ends it with the
// exit report on the restored terminal.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/book_builder.hpp"
#include "support/scripted_reader.hpp"
#include "support/temp_dir.hpp"
#include "support/tmux_session.hpp"

namespace reader_first_screen_test {

namespace {

using namespace testing_support;

std::vector<std::string> rows(const std::string& screen) {
  std::vector<std::string> out;
  std::istringstream in(screen);
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out.push_back(line);
  }
  out.resize(25);
  return out;
}

void write_library(const std::filesystem::path& dir) {
  BookSpec book;
  book.file_name = "DATA.ABC";
  book.title = "Terminal Book";
  book.codes = "IN";
  book.chapters = {{"Introduction",
                    2,
                    {{"The first line of the book.",
                      "   indented \x10 arrow \xc4\xc4 rule \xdb block", "", "Line four."}},
                    {}},
                   {"Numbered", 3, {}, {}}};
  write_book(dir, book);
  write_book(dir, BookSpec::simple("READTWO.EXE", "Second Book", {1}));
  std::ofstream(dir / "NOTES.TXT") << "not a book\r\n";
}

}  // namespace

TEST(ReaderTerminal, FirstScreenOfTheBookDirectory) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed; it runs these tests";

  // What the toolkit draws for this directory.
  ScriptedReader scripted;
  write_library(scripted.dir.path());
  std::vector<std::string> expected;
  scripted.script.check([&](const forms::Screen& s) { expected = rows(s.dump_utf8()); });
  ASSERT_FALSE(scripted.run().exited);

  TempDir books;
  write_library(books.path());
  TmuxSession t(TmuxSession::reader_on(books.path()));
  ASSERT_TRUE(t.wait_for_text("Terminal Book - Introduction")) << t.last_screen();
  ASSERT_TRUE(t.wait_for_text("[ F1 - Help ]")) << t.last_screen();

  std::vector<std::string> shown = rows(t.last_screen());
  EXPECT_NE(shown[2].find("Terminal Book - Introduction"), std::string::npos) << t.last_screen();
  EXPECT_NE(shown[4].find("│The first line of the book."), std::string::npos) << t.last_screen();
  EXPECT_NE(shown[5].find("│   indented ► arrow ── rule █ block"), std::string::npos)
      << t.last_screen();
  EXPECT_NE(shown[4].find(" IN "), std::string::npos) << t.last_screen();
  EXPECT_NE(shown[23].find("[ F1 - Help ]    [ Alt/M - Menu ]"), std::string::npos)
      << t.last_screen();
  for (std::size_t r = 0; r < 25; ++r) EXPECT_EQ(shown[r], expected[r]) << "row " << r;

  t.send_keys({"q"});
  ASSERT_TRUE(t.wait_for_text("Exit Program")) << t.last_screen();
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_exit()) << t.last_screen();
  EXPECT_EQ(t.exit_status(), 0);
  // The report is printed on the terminal once it is itself again.
  EXPECT_TRUE(t.wait_for_text("Version ─► Read V-8.3")) << t.last_screen();
  EXPECT_NE(t.last_screen().find("Code L ─► 70"), std::string::npos) << t.last_screen();
}

}  // namespace reader_first_screen_test
