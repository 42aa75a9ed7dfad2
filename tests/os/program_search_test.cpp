// Finding an install program in PATH without regard to letter case, and running a program
// with its output in a file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "os/commands.hpp"
#include "support/temp_dir.hpp"
#include "test_helpers.hpp"

namespace program_search_test {

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// Puts a test's own PATH in place for the object's lifetime. old_ is filled before the constructor
// body runs, so it has a copy of the previous value when setenv() replaces it, and the destructor
// restores that for later tests.
class Path {
 public:
  explicit Path(const std::string& value) : old_(getenv("PATH")) {
    setenv("PATH", value.c_str(), 1);
  }
  ~Path() { setenv("PATH", old_.c_str(), 1); }

 private:
  std::string old_;
};

TEST(ProgramSearch, FindsAProgramWhateverTheLetterCase) {
  TempDir first;
  TempDir second;
  first.write_file("setup", "not a program");  // may not be run
  second.write_file("SetUp", "#!/bin/sh\n");
  fs::permissions(second / "SetUp", fs::perms::owner_all);
  // The "::" is an empty PATH entry, which by POSIX rules means the current directory; the search
  // has to get past it to reach the second directory.
  Path path(first.path().string() + "::" + second.path().string());
  EXPECT_EQ(os::find_program("SETUP"), second / "SetUp");
  EXPECT_EQ(os::find_program("setup"), second / "SetUp");
  EXPECT_EQ(os::find_program("nothing-like-it"), std::nullopt);
  EXPECT_EQ(os::find_program("../SetUp"), std::nullopt);
}

TEST(ProgramSearch, OutputIntoANewFile) {
  TempDir dir;
  EXPECT_EQ(os::run_program_to_file({"/bin/sh", "-c", "echo out; echo err >&2; exit 3"}, dir.path(),
                                    dir / "ZBE.TMP"),
            3);
  EXPECT_EQ(dir.read_file("ZBE.TMP"), "out\nerr\n");
  // The output file is left from the first run, so a second run into it fails with 58.
  EXPECT_EQ(os_test::failure_number(
                [&] { os::run_program_to_file({"true"}, dir.path(), dir / "ZBE.TMP"); }),
            58);
}

}  // namespace

}  // namespace program_search_test
