#include "os/commands.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "os/directory.hpp"
#include "os/posix_file.hpp"

namespace os {
namespace detail {

SigpipeIgnored::SigpipeIgnored() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  restore_ = ::sigaction(SIGPIPE, &ignore, &previous_) == 0;
}

SigpipeIgnored::~SigpipeIgnored() {
  if (restore_) ::sigaction(SIGPIPE, &previous_, nullptr);
}

pid_t start_program(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                    ChildStreams streams) {
  if (argv.empty()) return -1;
  // Everything the child needs is prepared here: after fork only async-signal-safe calls.
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::string directory = cwd.string();
  sigset_t empty_mask;
  sigemptyset(&empty_mask);

  pid_t pid = ::fork();
  if (pid != 0) return pid;  // the reader, or -1 when fork failed

  if (streams.in >= 0 && ::dup2(streams.in, 0) < 0) ::_exit(127);
  if (streams.out >= 0 && ::dup2(streams.out, 1) < 0) ::_exit(127);
  if (streams.err >= 0 && ::dup2(streams.err, 2) < 0) ::_exit(127);
  // Signals the reader ignores for itself (a failed write is a failure to it) end a child
  // program as usual.
  ::signal(SIGPIPE, SIG_DFL);
  ::signal(SIGXFSZ, SIG_DFL);
  ::sigprocmask(SIG_SETMASK, &empty_mask, nullptr);
  if (!directory.empty() && ::chdir(directory.c_str()) != 0) ::_exit(127);
  ::execvp(args[0], args.data());
  ::_exit(127);
}

int wait_program(pid_t pid) {
  if (pid < 0) return 127;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 127;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 127;
}

}  // namespace detail

int run_program(const std::vector<std::string>& argv, const std::filesystem::path& cwd) {
  return detail::wait_program(detail::start_program(argv, cwd, {}));
}

CapturedOutput capture_output(const std::vector<std::string>& argv,
                              const std::filesystem::path& cwd, std::size_t limit) {
  CapturedOutput result{127, {}};
  FileDescriptor null_input(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return result;
  FileDescriptor read_end(ends[0]);
  FileDescriptor write_end(ends[1]);

  pid_t pid =
      detail::start_program(argv, cwd, {null_input.get(), write_end.get(), write_end.get()});
  write_end = FileDescriptor();  // the reader keeps only the read end
  if (pid < 0) return result;

  char chunk[4096];
  for (;;) {
    ssize_t n = ::read(read_end.get(), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    std::size_t room = limit - result.output.size();
    result.output.append(chunk, std::min(room, static_cast<std::size_t>(n)));
  }
  result.status = detail::wait_program(pid);
  return result;
}

int run_program_to_file(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                        const std::filesystem::path& output) {
  FileDescriptor out = open_file(output, OpenMode::create_new);
  FileDescriptor null_input(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  return detail::wait_program(
      detail::start_program(argv, cwd, {null_input.get(), out.get(), out.get()}));
}

std::optional<std::filesystem::path> find_program(std::string_view name) {
  if (!is_plain_name(name)) return std::nullopt;
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    std::size_t end = std::min(dirs.find(':'), dirs.size());
    std::string_view dir = dirs.substr(0, end);
    if (!dir.empty()) {
      Directory listing{std::filesystem::path(dir)};
      if (std::optional<std::string> found = listing.find(name);
          found && listing.file_exists(*found)) {
        std::filesystem::path program = listing.path() / *found;
        if (::access(program.c_str(), X_OK) == 0) return program;
      }
    }
    if (end == dirs.size()) return std::nullopt;
    dirs.remove_prefix(end + 1);
  }
}

}  // namespace os
