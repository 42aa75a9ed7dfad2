// scripts/test.sh's account of a CTest run: its step line and its summary tell passed, skipped
// and failed tests apart. The script is sourced (which runs nothing) and its run_ctest and
// finish steps are tried on test directories made here.
#include <gtest/gtest.h>

#include <string>

#include "support/shell_command.hpp"
#include "support/temp_dir.hpp"

namespace test_summary_test {

namespace {

using testing_support::TempDir;

using Outcome = testing_support::CommandOutcome;
using testing_support::run_command;
using testing_support::shell_quoted;

// Runs the script's run_ctest on `dir` under the label "fixture", then its finish.
Outcome summarise(const TempDir& dir) {
  return run_command(
      "bash -c 'source \"$1\"; run_ctest \"$2\" fixture >/dev/null; finish' test-summary " +
      shell_quoted(READER_SOURCE_DIR "/scripts/test.sh") + " " + shell_quoted(dir.path().string()));
}

}  // namespace

TEST(TestScript, SkippedTestsAreCountedApart) {
  struct Case {
    const char* name;
    const char* tests;  // CTest's test file
    int status;
    const char* step;     // the step's line in the summary
    const char* summary;  // the summary's last line
  };
  const char* pass = "add_test(pass /bin/sh -c \"exit 0\")\n";
  const char* skip =
      "add_test(skip /bin/sh -c \"exit 77\")\n"
      "set_tests_properties(skip PROPERTIES SKIP_RETURN_CODE 77)\n"
      "add_test(skip_too /bin/sh -c \"echo '[  SKIPPED ] in the words of gtest'\")\n"
      "set_tests_properties(skip_too PROPERTIES SKIP_REGULAR_EXPRESSION \"\\\\[  SKIPPED "
      "\\\\]\")\n";
  const char* fail = "add_test(fail /bin/sh -c \"exit 1\")\n";
  const std::string passed_and_skipped = std::string(pass) + skip;
  const std::string all_three = std::string(pass) + skip + fail;
  const Case cases[] = {
      {"all passed", pass, 0, "ok    fixture 1 tests passed\n", "1 passed, 0 skipped, 0 failed\n"},
      {"some skipped", passed_and_skipped.c_str(), 0, "ok    fixture 1 tests passed, 2 skipped\n",
       "1 passed, 2 skipped, 0 failed\n"},
      {"one failed", all_three.c_str(), 1, "FAIL  fixture 1 of 4 tests failed, 2 skipped\n",
       "1 passed, 2 skipped, 1 failed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write_file("CTestTestfile.cmake", c.tests);
    Outcome run = summarise(dir);
    EXPECT_EQ(c.status, run.status) << run.output;
    EXPECT_NE(run.output.find(c.step), std::string::npos) << run.output;
    ASSERT_GE(run.output.size(), std::string(c.summary).size()) << run.output;
    EXPECT_EQ(run.output.substr(run.output.size() - std::string(c.summary).size()), c.summary)
        << run.output;
  }
}

}  // namespace test_summary_test
