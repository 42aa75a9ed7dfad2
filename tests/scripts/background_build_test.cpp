// scripts/test.sh's builds in the background (start_build, finish_build): the build runs at the
// lowest priority while the script goes on, its output is shown when it is waited for, and the
// summary tells a build that failed to configure from one that failed to build. The script is
// sourced (which runs nothing) and the steps are tried on small CMake projects made here.
#include <gtest/gtest.h>

#include <string>

#include "support/shell_command.hpp"
#include "support/temp_dir.hpp"

namespace background_build_test {

namespace {

using testing_support::run_command;
using testing_support::shell_quoted;
using testing_support::TempDir;

// A project without a compiler whose one step notes the priority it ran at, then runs `step`.
std::string project(const std::string& step) {
  return "cmake_minimum_required(VERSION 3.20)\n"
         "project(sample NONE)\n"
         "add_custom_target(step ALL\n"
         "  COMMAND sh -c \"nice >${CMAKE_SOURCE_DIR}/priority && echo from the build && " +
         step + "\" VERBATIM)\n";
}

}  // namespace

TEST(BackgroundBuild, RunsMeanwhileAndIsReportedWhenWaitedFor) {
  struct Case {
    const char* name;
    std::string cmake_lists;
    int status;
    const char* step;  // the step's line in the summary
    bool built;        // the build step ran
  };
  const Case cases[] = {
      {"built", project("true"), 0, "ok    sample built\n", true},
      {"build failed", project("false"), 1, "FAIL  sample build failed\n", true},
      {"configure failed", "message(FATAL_ERROR \"no such project\")\n", 1,
       "FAIL  sample configure failed\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write_file("CMakeLists.txt", c.cmake_lists);
    testing_support::CommandOutcome run =
        run_command("cd " + shell_quoted(dir.path().string()) +
                    " && bash -c 'source \"$1\"; start_build out; echo meanwhile; finish_build "
                    "sample || true; finish' "
                    "background-build " +
                    shell_quoted(READER_SOURCE_DIR "/scripts/test.sh"));
    const std::string& out = run.output;
    EXPECT_EQ(c.status, run.status) << out;
    EXPECT_NE(out.find(c.step), std::string::npos) << out;
    std::size_t meanwhile = out.find("meanwhile\n");
    ASSERT_NE(meanwhile, std::string::npos) << out;
    if (c.built) {
      // The build's output comes after what the script printed meanwhile, and the step ran at
      // the lowest priority.
      std::size_t shown = out.find("from the build");
      ASSERT_NE(shown, std::string::npos) << out;
      EXPECT_LT(meanwhile, shown) << out;
      EXPECT_EQ(dir.read_file("priority"), "19\n") << out;
    } else {
      EXPECT_NE(out.find("no such project", meanwhile), std::string::npos) << out;
    }
  }
}

}  // namespace background_build_test
