#pragma once
// A command line run through the shell, for tests of the programs themselves (the reader's
// command line, bookc, the test script): what it printed and how it ended.
#include <string>

namespace testing_support {

struct CommandOutcome {
  int status = -1;     // the exit status; −1 when the command could not run or did not exit
  std::string output;  // standard output and standard error together
};

// Runs `command` with /bin/sh, its standard error joined to its standard output.
CommandOutcome run_command(const std::string& command);

// `s` in single quotes for the shell, its own single quotes kept.
std::string shell_quoted(const std::string& s);

}  // namespace testing_support
