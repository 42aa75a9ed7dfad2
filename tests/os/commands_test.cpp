#include "os/commands.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "os/printer.hpp"
#include "os/signals.hpp"
#include "support/child_reader.hpp"
#include "support/temp_dir.hpp"

namespace commands_test {

namespace {

using testing_support::process_gone;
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

// A stop request as the terminal's signal handler notes it, forgotten again at the end.
struct StopRequest {
  explicit StopRequest(int sig) { os::note_stop_signal(sig); }
  ~StopRequest() { os::clear_stop_signal(); }
};

// The stop request a wait threw, if it threw one.
template <class F>
std::optional<int> interrupted(F&& wait) {
  try {
    wait();
  } catch (const os::Interrupted& i) {
    return i.signal_number;
  }
  return std::nullopt;
}

// Waits a bounded while for a file that a program makes.
bool appears(const TempDir& dir, const char* name) {
  for (int i = 0; i < 1000 && !dir.exists(name); ++i) ::usleep(10'000);
  return dir.exists(name);
}

// A child the reader has waited for is gone: there is nothing left to reap, and no process of
// that id.
bool reaped(pid_t pid) {
  int status = 0;
  return ::waitpid(pid, &status, WNOHANG) < 0 && errno == ECHILD && ::kill(pid, 0) != 0;
}

// A stop request that arrives while the reader waits for a program ends the program and is
// thrown on; Ctrl+C and Ctrl+\ belong to a program that has the terminal, which runs on.
TEST(Commands, AStopRequestEndsTheWaitAndTheProgram) {
  using os::detail::ChildTerminal;
  struct Case {
    const char* what;
    ChildTerminal terminal;
    const char* script;
    int signal;
    std::optional<int> thrown;  // nothing: the program ran to its end
  };
  const Case cases[] = {
      {"SIGTERM, terminal shared", ChildTerminal::shared, "exec sleep 1000", SIGTERM, SIGTERM},
      {"SIGHUP, no terminal", ChildTerminal::none, "exec sleep 1000", SIGHUP, SIGHUP},
      {"SIGTERM ignored, terminal shared", ChildTerminal::shared, "trap '' TERM; exec sleep 1000",
       SIGTERM, SIGTERM},
      {"SIGTERM ignored, no terminal", ChildTerminal::none, "trap '' TERM; exec sleep 1000",
       SIGTERM, SIGTERM},
      {"Ctrl+C, no terminal", ChildTerminal::none, "exec sleep 1000", SIGINT, SIGINT},
      // Still running when the wait starts, and left to end by itself.
      {"Ctrl+C, terminal shared", ChildTerminal::shared, "sleep 0.5; exit 5", SIGINT,
       std::nullopt},
      {"Ctrl+\\, terminal shared", ChildTerminal::shared, "sleep 0.5; exit 5", SIGQUIT,
       std::nullopt},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(dir / "READY");
    // The program is ready (its trap set) before the request arrives.
    const std::string script = std::string(": > READY; ") + c.script;
    os::detail::Child child =
        os::detail::start_program({"/bin/sh", "-c", script}, dir.path(), {}, c.terminal);
    ASSERT_GT(child.pid, 0);
    ASSERT_TRUE(appears(dir, "READY"));
    StopRequest request(c.signal);
    int status = -1;
    EXPECT_EQ(interrupted([&] { status = os::detail::wait_program(child); }), c.thrown);
    if (!c.thrown) {
      EXPECT_EQ(status, 5);
      EXPECT_EQ(os::stop_signal(), c.signal);  // still noted, for the terminal to forget
    }
    EXPECT_TRUE(reaped(child.pid));
  }
  // The programs the reader captures or sends to a file have no terminal: Ctrl+C ends them.
  StopRequest request(SIGINT);
  EXPECT_EQ(interrupted([&] { os::capture_output({"sleep", "1000"}, dir.path(), 100); }), SIGINT);
  EXPECT_EQ(interrupted([&] {
              os::run_program_to_file({"sleep", "1000"}, dir.path(), dir / "OUT.TXT");
            }),
            SIGINT);
}

// A keyboard signal does not take the place of a stop request noted before it.
TEST(Commands, KeyboardSignalsDoNotHideAnEarlierRequest) {
  StopRequest term(SIGTERM);
  os::note_stop_signal(SIGINT);
  EXPECT_EQ(os::stop_signal(), SIGTERM);
  os::clear_stop_signal();
  os::note_stop_signal(SIGINT);
  os::note_stop_signal(SIGHUP);
  EXPECT_EQ(os::stop_signal(), SIGHUP);
}

// A printer command that stops reading fills its pipe; the reader waits for room where a stop
// request is seen, and the command and all it started go.
TEST(Printer, AStopRequestEndsACommandThatStopsReading) {
  TempDir dir;
  const std::string pid_file = (dir / "PID").string();
  os::Printer printer("|sleep 1000 & echo $! > '" + pid_file + "'; wait");
  printer.print_line("first line");
  ASSERT_TRUE(appears(dir, "PID"));
  const pid_t sleeper = static_cast<pid_t>(std::stol(dir.read_file("PID")));
  StopRequest request(SIGTERM);
  EXPECT_EQ(interrupted([&] {
              for (int i = 0; i < 10000; ++i) printer.print_line(std::string(100, 'x'));
            }),
            SIGTERM);
  // The sleeper was the command's child: once ended, whoever inherited it reaps it.
  bool gone = false;
  for (int i = 0; i < 500 && !gone; ++i) {
    gone = process_gone(sleeper);
    if (!gone) ::usleep(10'000);
  }
  EXPECT_TRUE(gone);
  if (!gone) ::kill(sleeper, SIGKILL);
  os::clear_stop_signal();
  printer.end_job();  // nothing open any more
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

}  // namespace commands_test
