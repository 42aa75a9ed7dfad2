#pragma once
// The reader binary run as a child process in --script mode, for the faults a test must not
// share its own process with: a run that could hang (the test times the reader out, not the
// other way round) or one under a memory limit.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct ChildRun {
  bool timed_out = false;  // killed after the timeout
  int status = -1;         // exit status, 128 + N after signal N
  std::string output;      // standard output and error together
  long max_resident_kib = 0;  // the most memory the child held resident (ru_maxrss)
};

struct ChildOptions {
  std::vector<std::string> args;                      // after the program name
  std::chrono::milliseconds timeout{10000};
  std::optional<std::size_t> address_space_limit;     // RLIMIT_AS in bytes
  std::filesystem::path cwd;                          // empty: the test's own
};

// Runs the reader with the steps of `script` (the --script language) on `books` (relative to
// `options.cwd` when that is given).
ChildRun run_reader_child(const std::filesystem::path& books, const std::string& script,
                          ChildOptions options = {});

// Whether the process `pid` is gone: no process of that id, or one that has ended and waits only
// to be reaped by whoever inherited it.
bool process_gone(int pid);

// Whether this test program runs with AddressSanitizer, whose shadow memory takes more address
// space than any sane limit allows.
bool built_with_address_sanitizer();

}  // namespace testing_support
