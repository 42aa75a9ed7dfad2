#pragma once
// Running other programs. The program is given as an argument vector (no command interpreter
// in between) and runs in `cwd`; the reader itself never changes its working directory. The
// screen is the caller's business: the forms layer suspends it around these calls.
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
// be started (no such program, cwd missing).
int run_program(const std::vector<std::string>& argv, const std::filesystem::path& cwd);

struct CapturedOutput {
  int status;          // as run_program
  std::string output;  // standard output and error together, cut to the limit
};

// Runs argv with standard input from /dev/null and its output captured (at most `limit`
// bytes are kept; the rest is read and dropped so the program is not held up).
CapturedOutput capture_output(const std::vector<std::string>& argv,
                              const std::filesystem::path& cwd, std::size_t limit);

// Runs argv with standard input from /dev/null and its standard output and error written to
// `output`, a file made new for it (Failure 58 when an entry of that name is there, a link
// included; 76 when its directory is not there). The result is run_program's.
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

// Starts argv in cwd (empty: the reader's working directory); -1 when fork fails. The child
// gets default signal handling and an empty signal mask.
pid_t start_program(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                    ChildStreams streams);

// Waits for the child: its exit status, 128 + signal, or 127 when it cannot be waited for.
int wait_program(pid_t pid);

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
