#include "os/files.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "os/names.hpp"
#include "os/record_file.hpp"
#include "os/text_file.hpp"
#include "support/temp_dir.hpp"
#include "test_helpers.hpp"

namespace {

using os_test::failure_number;
using testing_support::TempDir;

TEST(Files, ExistenceLengthAndRemovalIgnoreLetterCase) {
  TempDir dir;
  dir.write_file("data.abc", "12345");
  std::filesystem::create_directory(dir / "SUB.DIR");

  EXPECT_TRUE(os::file_exists(dir.path(), "DATA.ABC"));
  EXPECT_TRUE(os::file_exists(dir.path(), "data.abc"));
  EXPECT_FALSE(os::file_exists(dir.path(), "DATA.XYZ"));
  EXPECT_FALSE(os::file_exists(dir.path(), "SUB.DIR"));  // directories are not files
  EXPECT_EQ(os::file_length(dir / "DATA.ABC"), 5);
  EXPECT_EQ(failure_number([&] { os::file_length(dir / "NONE"); }), 53);

  os::remove_file(dir.path(), "Data.Abc");
  EXPECT_FALSE(dir.exists("data.abc"));
  EXPECT_EQ(failure_number([&] { os::remove_file(dir.path(), "DATA.ABC"); }), 53);
  EXPECT_EQ(failure_number([&] { os::remove_file(dir.path(), "SUB.DIR"); }), 75);
}

TEST(Files, RenameRules) {
  struct Case {
    const char* from;
    const char* to;
    int failure;
  };
  const Case cases[] = {
      {"zeb2.tmp", "001.MRK", 58},   // target exists (in another letter case)
      {"MISSING", "NEW.TXT", 53},    // nothing to rename
      {"zeb2.tmp", "DATA.1.E", 64},  // not a short name
      {"zeb2.tmp", "READ.TMP", 0},  {"ZEB12.DAT", "zeb12.EXE", 0},  // found without regard to case
      {"READ.TMP", "Read.Tmp", 0},                                  // a change of letter case only
  };
  TempDir dir;
  dir.write_file("zeb2.tmp", "new");
  dir.write_file("001.mrk", "old");
  dir.write_file("zeb12.dat", "package");
  for (const Case& c : cases)
    EXPECT_EQ(failure_number([&] { os::rename_file(dir.path(), c.from, c.to); }), c.failure)
        << c.from << " -> " << c.to;
  EXPECT_EQ(dir.read_file("001.mrk"), "old");
  EXPECT_EQ(dir.read_file("Read.Tmp"), "new");
  EXPECT_FALSE(dir.exists("READ.TMP"));
  EXPECT_EQ(dir.read_file("zeb12.EXE"), "package");
}

TEST(Files, RemoveMatchingDeletesOnlyMatches) {
  TempDir dir;
  for (const char* name : {"001.MRK", "002.mrk", "001.HRK", "MRK", "A.TMP"})
    dir.write_file(name, "x");
  os::remove_matching(dir.path(), "*.MRK");
  EXPECT_FALSE(dir.exists("001.MRK"));
  EXPECT_FALSE(dir.exists("002.mrk"));
  EXPECT_TRUE(dir.exists("001.HRK"));
  EXPECT_TRUE(dir.exists("MRK"));
  os::remove_matching(dir.path(), "*.MRK");  // nothing left to match
  os::remove_matching(dir / "missing", "*.*");
}

TEST(Files, FreeSpace) {
  TempDir dir;
  EXPECT_GT(os::free_space(dir.path()), 0u);
  EXPECT_EQ(failure_number([&] { os::free_space(dir / "missing"); }), 53);
}

// A write-protected directory or file is "permission denied", the failure the start-up's disk
// test looks for.
TEST(Files, WriteProtectionIsPermissionDenied) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes anywhere";
  TempDir dir;
  dir.write_file("001.MRK", "x");
  std::filesystem::permissions(dir / "001.MRK", std::filesystem::perms::owner_read);
  std::filesystem::permissions(
      dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  EXPECT_EQ(failure_number([&] { os::TextOutput(dir / "ZEB.TMP", os::TextOutput::Mode::create); }),
            70);
  EXPECT_EQ(failure_number(
                [&] { os::RecordFile(dir / "001.MRK", 112, os::RecordFile::Access::read_write); }),
            70);
  EXPECT_EQ(failure_number([&] { os::remove_file(dir.path(), "001.MRK"); }), 70);
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
}

}  // namespace
