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
  EXPECT_EQ(os::run_program({"/bin/sh", "-c", "exit 4"}, dir.path()), 4);
}

TEST(Commands, RunInTheGivenDirectoryOnly) {
  TempDir dir;
  std::filesystem::path before = std::filesystem::current_path();
  // Arguments reach the program as they are, without a command interpreter in between.
  EXPECT_EQ(
      os::run_program({"/bin/sh", "-c", "pwd -P > \"$1\"", "sh", "WHERE $ *.TXT"}, dir.path()), 0);
  EXPECT_EQ(dir.read_file("WHERE $ *.TXT"), std::filesystem::canonical(dir.path()).string() + "\n");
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

// The reader ignores SIGPIPE and SIGXFSZ for itself; a program it starts has them back.
TEST(Commands, ChildrenGetTheSignalsTheReaderIgnores) {
  TempDir dir;
  struct sigaction ignore {}, old_pipe {}, old_xfsz {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &old_pipe);
  sigaction(SIGXFSZ, &ignore, &old_xfsz);
  os::CapturedOutput status =
      os::capture_output({"/bin/sh", "-c", "grep SigIgn /proc/self/status"}, dir.path(), 1000);
  sigaction(SIGPIPE, &old_pipe, nullptr);
  sigaction(SIGXFSZ, &old_xfsz, nullptr);
  ASSERT_EQ(status.status, 0) << status.output;
  unsigned long long mask = std::stoull(status.output.substr(status.output.find(':') + 1), nullptr, 16);
  EXPECT_EQ(mask & (1ULL << (SIGPIPE - 1)), 0u) << status.output;
  EXPECT_EQ(mask & (1ULL << (SIGXFSZ - 1)), 0u) << status.output;
}
