#pragma once
// Running other programs. The program is given as an argument vector (no command interpreter
// in between) and runs in `cwd`; the reader itself never changes its working directory. The
// screen is the caller's business: the forms layer suspends it around these calls.
//
// A wait for a program is never a place where the reader stops listening: when a stop request
// arrives meanwhile (os/signals.hpp: SIGTERM, SIGHUP, the terminal closed ...), the program is
// ended (SIGTERM, then SIGKILL after a short grace), waited for, and the request is thrown as
// os::Interrupted, so the reader leaves through its normal way out and nothing is left behind.
#include <signal.h>
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace os {

// Runs argv[0] (searched in PATH) with the terminal as it is and waits for it. The result is
// the exit status, 128 + the signal number when a signal ended it, and 127 when it could not
// be started (no such program, cwd missing). The program shares the terminal, so Ctrl+C and
// Ctrl+\ typed meanwhile are its own and do not end the wait; any other stop request does.
int run_program(const std::vector<std::string>& argv, const std::filesystem::path& cwd);

struct CapturedOutput {
  int status;          // as run_program
  std::string output;  // standard output and error together, cut to the limit
};

// Runs argv with standard input from /dev/null and its output captured (at most `limit`
// bytes are kept; the rest is read and dropped so the program is not held up). The program
// has no terminal: it runs in a process group of its own, and every stop request ends the
// whole group.
CapturedOutput capture_output(const std::vector<std::string>& argv,
                              const std::filesystem::path& cwd, std::size_t limit);

// Runs argv with standard input from /dev/null and its standard output and error written to
// `output`, a file made new for it (Failure 58 when an entry of that name is there, a link
// included; 76 when its directory is not there). The result is run_program's; like
// capture_output's program, this one has no terminal.
int run_program_to_file(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                        const std::filesystem::path& output);

// The program a plain name (no "/") stands for in the directories of PATH, in their order:
// the first regular file that may be run whose name equals `name` without regard to letter
// case (in each directory the exact spelling first). Nothing when there is none.
std::optional<std::filesystem::path> find_program(std::string_view name);

namespace detail {

// Where a child's standard streams go: -1 keeps the reader's own.
struct ChildStreams {
  int in = -1;
  int out = -1;
  int err = -1;
};

// How a child stands to the reader's terminal.
enum class ChildTerminal {
  // It has the terminal (the reader's screen is suspended), in the reader's process group:
  // Ctrl+C and Ctrl+\ reach it directly and are its own; a stop request ends the program.
  shared,
  // It works behind pipes or files, in a process group of its own that no key of the terminal
  // reaches: every stop request ends the whole group (a pipeline of a printer command too).
  none,
};

struct Child {
  pid_t pid = -1;  // -1: not started
  ChildTerminal terminal = ChildTerminal::shared;
};

// How long a child has to end after SIGTERM before SIGKILL ends it.
inline constexpr int kEndGraceMilliseconds = 1000;

// Starts argv in cwd (empty: the reader's working directory); pid -1 when fork fails. The
// child gets default signal handling and an empty signal mask.
Child start_program(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                    ChildStreams streams, ChildTerminal terminal);

// Waits for the child: its exit status, 128 + signal, or 127 when it cannot be waited for. A
// stop request that concerns the child (see ChildTerminal) ends it (end_program) and is thrown
// as os::Interrupted.
int wait_program(const Child& child);

// While `child` runs: waits until `fd` (non-blocking, a pipe into the child) takes a write
// again or has failed, so that a child that stops reading cannot hold the reader. A stop
// request meanwhile ends the child and is thrown as os::Interrupted.
void wait_writable(int fd, const Child& child);

// While `child` runs: waits a moment for `fd` (a pipe from the child) to be readable; whether
// it is (data, or the end of the pipe). A stop request ends the child and is thrown as
// os::Interrupted.
bool wait_readable(int fd, const Child& child);

// Ends the child and waits for it: SIGTERM (and SIGCONT, for one that is stopped), SIGKILL
// after kEndGraceMilliseconds; for a child of its own process group every process of the
// group, and SIGKILL for whatever of the group is left once the child has gone.
void end_program(const Child& child) noexcept;

// Ignores SIGPIPE while it lives, so writing into a pipe whose reader has gone gives EPIPE
// instead of ending the reader; the previous handling comes back afterwards.
class SigpipeIgnored {
 public:
  SigpipeIgnored();
  ~SigpipeIgnored();
  SigpipeIgnored(const SigpipeIgnored&) = delete;
  SigpipeIgnored& operator=(const SigpipeIgnored&) = delete;

 private:
  struct sigaction previous_ {};
  bool restore_ = false;
};

}  // namespace detail
}  // namespace os
