/*
 * Joins several files into one target, and copies single files onto an existing target under
 * conditions that must fail. The old target has to survive until a join is committed, and through
 * each failed copy. Both tests count the directory's entries to catch a temporary left behind.
 */
#include "os/copy_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "os/write_faults.hpp"
#include "support/temp_dir.hpp"
#include "test_helpers.hpp"

namespace copy_file_test {

namespace {

namespace fs = std::filesystem;
using os_test::entry_names;
using os_test::failure_number;
using testing_support::TempDir;

// Parts of different sizes, one larger than a copy block, joined in the order given.
TEST(CopyFile, JoinsInOrderAndTellsProgress) {
  TempDir dir;
  // The empty part must add nothing and not break the order.
  const std::vector<std::string> parts = {std::string(9u << 20, 'a'), "", "bc",
                                          std::string(5000, 'd')};
  std::string expected;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    dir.write_file("P" + std::to_string(i), parts[i]);
    expected += parts[i];
  }
  dir.write_file("OUT", "old");
  std::vector<std::uint64_t> told;
  os::JoinedFile joined(dir / "OUT");
  for (std::size_t i = 0; i < parts.size(); ++i)
    joined.append(dir / ("P" + std::to_string(i)), [&](std::uint64_t b) { told.push_back(b); });
  EXPECT_EQ(dir.read_file("OUT"), "old") << "nothing is in place before commit";
  joined.commit();
  EXPECT_EQ(dir.read_file("OUT"), expected);
  // Stops here when nothing was told, since back() on an empty vector is undefined.
  ASSERT_FALSE(told.empty());
  EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
  // The counts run on across the parts instead of restarting: 9437184 + 0 + 2 + 5000 = 9442186.
  EXPECT_EQ(told.back(), expected.size());
  EXPECT_EQ(entry_names(dir.path()).size(), parts.size() + 1) << "no temporary is left";
}

// A copy that fails leaves the target as it was and no temporary behind.
TEST(CopyFile, FailuresLeaveTheTargetAsItWas) {
  struct Case {
    const char* what;
    const char* source;
    int failure;
  };
  TempDir dir;
  dir.write_file("SRC", std::string(100000, 'x'));
  dir.write_file("OUT", "old");
  for (const Case& c : {Case{"disk full", "SRC", 61}, Case{"missing", "NONE", 53},
                        Case{"a folder", ".", 75}, Case{"onto itself", "OUT", 75}}) {
    SCOPED_TRACE(c.what);
    // Only the disk-full case limits writing, to 1000 of the source's 100000 bytes, so the copy
    // breaks partway; the other cases must fail without it.
    os::testing::FailWritesAfter full(c.failure == 61 ? 1000 : os::testing::FailWritesAfter::kNever,
                                      ENOSPC);
    EXPECT_EQ(failure_number([&] { os::copy_file(dir / c.source, dir / "OUT"); }), c.failure);
    EXPECT_EQ(dir.read_file("OUT"), "old");
    // Just SRC and OUT.
    EXPECT_EQ(entry_names(dir.path()).size(), 2u);
  }
}

}  // namespace

}  // namespace copy_file_test
