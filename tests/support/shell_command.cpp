/*
 * Runs a shell command through a pipe and collects its output until end of file, then its exit
 * status.
 */
#include "support/shell_command.hpp"

#include <sys/wait.h>

#include <cstdio>

namespace testing_support {

CommandOutcome run_command(const std::string& command) {
  CommandOutcome run;
  const std::string joined = command + " 2>&1";
  FILE* pipe = ::popen(joined.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  int status = ::pclose(pipe);
  // A shell ended by a signal has no exit code and gives -1.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string shell_quoted(const std::string& s) {
  std::string out = "'";
  // For example, it's becomes 'it'\''s'.
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace testing_support
