/*
 * Runs the reader binary in a forked child with its output sent to a file, and polls it until it
 * ends or its time is up. The script and the output live in a temporary directory that lasts as
 * long as the call, so the output is read into the result before returning.
 */
#include "support/child_reader.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <thread>

#include "support/temp_dir.hpp"

namespace testing_support {

bool built_with_address_sanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

ChildRun run_reader_child(const std::filesystem::path& books, const std::string& script,
                          ChildOptions options) {
  TempDir work;
  const std::filesystem::path script_file = work / "steps.script";
  const std::filesystem::path output_file = work / "output.txt";
  {
    std::ofstream out(script_file);
    out << script;
  }
  std::vector<std::string> argv = {READER_BINARY, "--script", script_file.string()};
  argv.insert(argv.end(), options.args.begin(), options.args.end());
  argv.push_back(books.string());
  // These pointers lead into argv's strings, so argv must not change from here on. Strings and
  // array are ready before the fork, and the child allocates nothing before execv.
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  const std::string cwd = options.cwd.string();

  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int out = ::open(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int in = ::open("/dev/null", O_RDONLY);
    // _exit skips the parent's exit handlers and buffered output. The codes 125, 126 and 127 reach
    // the test as run.status and tell which step of the start failed.
    if (out < 0 || in < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(125);
    if (options.address_space_limit) {
      struct rlimit limit {*options.address_space_limit, *options.address_space_limit};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ChildRun run;
  int status = 0;
  struct rusage usage {};
  auto deadline = std::chrono::steady_clock::now() + options.timeout;
  for (;;) {
    pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      // After the kill a blocking wait still reaps the child and fills in status and usage; the
      // status is then normally 128 + 9 = 137.
      run.timed_out = true;
      ::kill(pid, SIGKILL);
      ::wait4(pid, &status, 0, &usage);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.status = 128 + WTERMSIG(status);
  run.max_resident_kib = usage.ru_maxrss;
  std::ifstream in(output_file, std::ios::binary);
  run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return run;
}

bool process_gone(int pid) {
  // Signal 0 only asks whether the process exists. A refusal for lack of permission means that it
  // does, so ESRCH alone counts as gone.
  if (::kill(pid, 0) != 0) return errno == ESRCH;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The program name stands in parentheses and may itself hold a ')', so the last one is sought.
  // The state letter follows one blank later, and Z marks a process that has ended but is not yet
  // reaped. An unreadable stat file counts as not gone.
  const std::size_t close = line.rfind(')');
  return close != std::string::npos && line.size() > close + 2 && line[close + 2] == 'Z';
}

}  // namespace testing_support
