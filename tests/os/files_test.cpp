#include "os/files.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "os/directory.hpp"
#include "os/record_file.hpp"
#include "os/text_file.hpp"
#include "support/temp_dir.hpp"
#include "test_helpers.hpp"

namespace {

using os_test::failure_number;
using testing_support::TempDir;

TEST(Files, Length) {
  TempDir dir;
  dir.write_file("data.abc", "12345");
  std::filesystem::create_directory(dir / "SUB.DIR");
  EXPECT_EQ(os::file_length(dir / "data.abc"), 5);
  EXPECT_EQ(failure_number([&] { os::file_length(dir / "NONE"); }), 53);
  EXPECT_EQ(failure_number([&] { os::file_length(dir / "SUB.DIR"); }), 75);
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
  EXPECT_EQ(failure_number([&] { os::Directory(dir.path()).remove_file("001.MRK"); }), 70);
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
}

}  // namespace
