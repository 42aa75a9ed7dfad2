#include "os/commands.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "support/temp_dir.hpp"

namespace {

using testing_support::TempDir;

TEST(Commands, ExitStatuses) {
  TempDir dir;
  struct Case {
    std::vector<std::string> argv;
    int status;
  };
  const Case cases[] = {
      {{"true"}, 0},
      {{"false"}, 1},
      {{"/bin/sh", "-c", "exit 3"}, 3},
      {{"/bin/sh", "-c", "kill -TERM $$"}, 128 + SIGTERM},
      {{"no-such-program-for-the-reader"}, 127},
      {{}, 127},
  };
  for (const Case& c : cases)
    EXPECT_EQ(os::run_program(c.argv, dir.path()), c.status)
        << (c.argv.empty() ? "" : c.argv.back());
  EXPECT_EQ(os::run_program({"true"}, dir / "missing"), 127);
  EXPECT_EQ(os::run_command_line("exit 4", dir.path()), 4);
}

TEST(Commands, RunInTheGivenDirectoryOnly) {
  TempDir dir;
  std::filesystem::path before = std::filesystem::current_path();
  // Arguments reach the program as they are, without a command interpreter in between.
  EXPECT_EQ(
      os::run_program({"/bin/sh", "-c", "pwd -P > \"$1\"", "sh", "WHERE $ *.TXT"}, dir.path()), 0);
  EXPECT_EQ(dir.read_file("WHERE $ *.TXT"), std::filesystem::canonical(dir.path()).string() + "\n");
  EXPECT_EQ(os::run_command_line("echo copied > 'READ.TMP'", dir.path()), 0);
  EXPECT_EQ(dir.read_file("READ.TMP"), "copied\n");
  EXPECT_EQ(std::filesystem::current_path(), before);
}

TEST(Commands, CaptureOutput) {
  TempDir dir;
  os::CapturedOutput both =
      os::capture_output({"/bin/sh", "-c", "echo out; echo err >&2; exit 2"}, dir.path(), 1000);
  EXPECT_EQ(both.status, 2);
  EXPECT_EQ(both.output, "out\nerr\n");

  // More output than the limit: cut, and the program still runs to its end.
  os::CapturedOutput cut = os::capture_output(
      {"/bin/sh", "-c", "head -c 300000 /dev/zero; echo done > END"}, dir.path(), 10);
  EXPECT_EQ(cut.status, 0);
  EXPECT_EQ(cut.output, std::string(10, '\0'));
  EXPECT_TRUE(dir.exists("END"));

  // Standard input is empty, so a program that reads it ends at once.
  os::CapturedOutput reader = os::capture_output({"cat"}, dir.path(), 100);
  EXPECT_EQ(reader.status, 0);
  EXPECT_EQ(reader.output, "");

  EXPECT_EQ(os::capture_output({"no-such-program-for-the-reader"}, dir.path(), 100).status, 127);
}

}  // namespace
