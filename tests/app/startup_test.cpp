// Start-up in a directory of books: discovery, the window after start-up, the exit report.
#include <gtest/gtest.h>

#include "support/book_builder.hpp"
#include "support/scripted_reader.hpp"

using namespace testing_support;

TEST(Startup, ShowsTheFirstPageOfTheFirstBook) {
  ScriptedReader r;
  write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Alpha Book", {3, 2}));
  r.script.check([&](const forms::Screen& s) {
    EXPECT_NE(s.row_utf8(2).find("Alpha Book - Chapter 1"), std::string::npos) << r.screen_text();
    EXPECT_EQ(r.text_line(1), generated_line(1, 1, 1) + std::string(60 - generated_line(1, 1, 1).size(), ' '));
  });
  RunResult res = r.run();
  EXPECT_FALSE(res.exited);
}
