#include "os/commands.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "os/directory.hpp"
#include "os/posix_file.hpp"
#include "os/signals.hpp"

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

namespace {

using Clock = std::chrono::steady_clock;

// How long one look at the child waits: a stop request that arrives just before a wait starts
// is seen at the latest after this (one that arrives during the wait ends it at once).
constexpr int kSliceMilliseconds = 100;

// A descriptor that becomes readable when the process ends (Linux 5.3 and later); without
// one, the waits below look at the child once per slice.
FileDescriptor watch_process(pid_t pid) {
#ifdef SYS_pidfd_open
  return FileDescriptor(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
#else
  (void)pid;
  return FileDescriptor();
#endif
}

// Whether the child has ended; it is left to be reaped (its process id and group stay taken).
bool has_ended(pid_t pid) {
  siginfo_t info{};
  for (;;) {
    info.si_pid = 0;
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0)
      return info.si_pid == pid;
    if (errno != EINTR) return true;  // nothing to wait for: not ours, or reaped already
  }
}

// Reaps the child: its exit status, 128 + signal, or 127 when it cannot be waited for.
int reap(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 127;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 127;
}

// Waits for the child's end (on `watch`, when there is one) at most `ms`; a signal ends the
// wait early. The caller looks at the child again.
void wait_slice(const FileDescriptor& watch, int ms) {
  pollfd p{watch.get(), POLLIN, 0};
  ::poll(watch.is_open() ? &p : nullptr, watch.is_open() ? 1 : 0, ms);
}

// The stop request that ends the wait for `child`, 0 when none has arrived.
int stop_request_for(const Child& child) {
  int sig = stop_signal();
  if (sig != 0 && child.terminal == ChildTerminal::shared && is_keyboard_signal(sig)) return 0;
  return sig;
}

[[noreturn]] void end_and_throw(const Child& child, int sig) {
  end_program(child);
  throw Interrupted{sig};
}

}  // namespace

Child start_program(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                    ChildStreams streams, ChildTerminal terminal) {
  Child child{-1, terminal};
  if (argv.empty()) return child;
  // Everything the child needs is prepared here: after fork only async-signal-safe calls.
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::string directory = cwd.string();
  sigset_t empty_mask;
  sigemptyset(&empty_mask);
  const bool own_group = terminal == ChildTerminal::none;

  pid_t pid = ::fork();
  if (pid != 0) {
    // Set on both sides, so the group is there whichever runs first.
    if (pid > 0 && own_group) ::setpgid(pid, pid);
    child.pid = pid;
    return child;  // the reader, or -1 when fork failed
  }

  if (own_group) ::setpgid(0, 0);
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

int wait_program(const Child& child) {
  if (child.pid < 0) return 127;
  FileDescriptor watch = watch_process(child.pid);
  for (;;) {
    if (has_ended(child.pid)) {
      // What the child started in its group goes on by itself; only a stop ends it.
      return reap(child.pid);
    }
    if (int sig = stop_request_for(child); sig != 0) end_and_throw(child, sig);
    wait_slice(watch, kSliceMilliseconds);
  }
}

void wait_writable(int fd, const Child& child) {
  // Only the pipe counts: the command may have gone and left a process of its own reading.
  for (;;) {
    if (int sig = stop_request_for(child); sig != 0) end_and_throw(child, sig);
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, kSliceMilliseconds) > 0) return;  // room, or the pipe broke
  }
}

bool wait_readable(int fd, const Child& child) {
  if (int sig = stop_request_for(child); sig != 0) end_and_throw(child, sig);
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, kSliceMilliseconds) > 0;
}

void end_program(const Child& child) noexcept {
  if (child.pid < 0) return;
  const pid_t target = child.terminal == ChildTerminal::none ? -child.pid : child.pid;
  ::kill(target, SIGTERM);
  ::kill(target, SIGCONT);
  FileDescriptor watch = watch_process(child.pid);
  const Clock::time_point deadline =
      Clock::now() + std::chrono::milliseconds(kEndGraceMilliseconds);
  for (;;) {
    if (has_ended(child.pid)) break;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      ::kill(target, SIGKILL);
      break;
    }
    wait_slice(watch, static_cast<int>(std::min<long long>(left, kSliceMilliseconds)));
  }
  // The child's process group is still its own until it is reaped: whatever of the group
  // outlived it goes too.
  if (child.terminal == ChildTerminal::none) ::kill(-child.pid, SIGKILL);
  reap(child.pid);
}

}  // namespace detail

int run_program(const std::vector<std::string>& argv, const std::filesystem::path& cwd) {
  return detail::wait_program(
      detail::start_program(argv, cwd, {}, detail::ChildTerminal::shared));
}

CapturedOutput capture_output(const std::vector<std::string>& argv,
                              const std::filesystem::path& cwd, std::size_t limit) {
  CapturedOutput result{127, {}};
  FileDescriptor null_input(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return result;
  FileDescriptor read_end(ends[0]);
  FileDescriptor write_end(ends[1]);

  const detail::Child child =
      detail::start_program(argv, cwd, {null_input.get(), write_end.get(), write_end.get()},
                            detail::ChildTerminal::none);
  write_end = FileDescriptor();  // the reader keeps only the read end
  if (child.pid < 0) return result;

  char chunk[4096];
  for (;;) {
    // The output is waited for the way the program is: a stop request ends both.
    if (!detail::wait_readable(read_end.get(), child)) continue;
    ssize_t n = ::read(read_end.get(), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    std::size_t room = limit - result.output.size();
    result.output.append(chunk, std::min(room, static_cast<std::size_t>(n)));
  }
  result.status = detail::wait_program(child);
  return result;
}

int run_program_to_file(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                        const std::filesystem::path& output) {
  FileDescriptor out = open_file(output, OpenMode::create_new);
  FileDescriptor null_input(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  return detail::wait_program(detail::start_program(
      argv, cwd, {null_input.get(), out.get(), out.get()}, detail::ChildTerminal::none));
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
