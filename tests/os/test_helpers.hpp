#pragma once
// Checks shared by the os tests.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "os/failure.hpp"

namespace os_test {

// The failure number an action throws, or 0 when it completes.
inline int failure_number(const std::function<void()>& action) {
  try {
    action();
  } catch (const os::Failure& f) {
    return f.number();
  }
  return 0;
}

// failure_number() in a child process, for an action that might wait for ever (opening a FIFO
// that nobody writes to): an alarm ends a child that is still busy after a while, which gives
// -SIGALRM. Another exception gives -1.
inline int failure_number_in_child(const std::function<void()>& action) {
  pid_t child = ::fork();
  if (child == 0) {
    ::alarm(10);
    int result = 255;
    try {
      result = failure_number(action);
    } catch (...) {
    }
    ::_exit(result);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return -2;
  if (WIFSIGNALED(status)) return -WTERMSIG(status);
  int code = WEXITSTATUS(status);
  return code == 255 ? -1 : code;
}

// The names of the entries of a directory, sorted: what a test expects to be left there.
inline std::vector<std::string> entry_names(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace os_test
