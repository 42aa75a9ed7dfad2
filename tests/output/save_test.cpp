// Disk Screen Save: the page on display appended to NOTE.TXT, one whole block or none.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "os/write_faults.hpp"
#include "output_support.hpp"

namespace save_test {

using namespace testing_support;
using namespace output_test;

namespace {

std::string note_block(const std::string& chapter, const std::string& page, int c, int p) {
  std::string block = "** Chapter-> " + chapter + "   Page->" + page + "\r\n";
  for (const std::string& line : page_lines(c, p)) block += line + "\r\n";
  return block;
}

}  // namespace

TEST(DiskScreenSave, EachSaveAppendsNineteenLines) {
  ScriptedReader r;
  write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Birds", {3, 2}));
  r.dir.write_file("NOTE.TXT", "kept\r\n");
  r.script.key("F3");
  r.script.check([&](const forms::Screen&) { EXPECT_FALSE(r.app().window.progress_shown()); });
  r.script.keys({"Down", "Down", "D"});
  r.run();
  const std::string note = r.dir.read_file("NOTE.TXT");
  EXPECT_EQ(note, "kept\r\n" + note_block("01", "01", 1, 1) + note_block("01", "03", 1, 3));
  EXPECT_EQ(crlf_lines(note).size(), 1u + 38u);
}

// The disk fills up in the middle of the second block: the first stays, nothing of the second
// is left, the user is told, and the reader goes on.
TEST(DiskScreenSave, AFailedSaveLeavesNoPartOfItsBlock) {
  ScriptedReader r;
  write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Birds", {3}));
  std::optional<os::testing::FailWritesAfter> full;
  r.script.key("D");
  r.script.check([&](const forms::Screen&) { full.emplace(500, ENOSPC); });
  r.script.keys({"Down", "D"});
  r.script.check([&](const forms::Screen&) {
    EXPECT_TRUE(on_screen(r, "The page was not saved in NOTE.TXT: Disk full"));
    EXPECT_TRUE(on_screen(r, "...Writing..."));
    full.reset();
  });
  r.script.keys({"Enter", "Down"});
  r.run();
  EXPECT_EQ(r.dir.read_file("NOTE.TXT"), note_block("01", "01", 1, 1));
  EXPECT_EQ(r.app().window.selected_page(), 2);
  EXPECT_TRUE(r.app().window.page_list_focused());
}

}  // namespace save_test
