/*
 * Drives a program inside a private tmux server by running one short tmux client process per
 * action. The constructor writes a configuration and a shell script into the temporary directory
 * and starts a detached session on that script. Input goes in through send-keys and the screen
 * comes back through capture-pane, while the process id, exit status and terminal settings come
 * back as files the script leaves in the directory. Since the program runs on its own, tests poll
 * with the wait methods before they look at a result.
 */
#include "support/tmux_session.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace testing_support {
namespace {

using Clock = std::chrono::steady_clock;

// The status stays -1 when the program could not be spawned or was ended by a signal.
struct Result {
  int status = -1;
  std::string out;
};

// Runs a program with the given environment, collecting its standard output.
Result run(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

  std::vector<char*> args;
  // The pointers borrow the strings' storage; argv and env outlive the spawn call, so nothing is
  // copied.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end must go before the reading starts: while it is open, read
  // would never report end of file.
  close(fds[1]);
  Result result;
  if (rc != 0) {
    close(fds[0]);
    return result;
  }
  char buf[4096];
  for (;;) {
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    result.out.append(buf, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  // Waiting comes after the pipe is drained; the other way round, a child with more output than
  // the pipe holds would block for good.
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// The environment for tmux itself: ours, in UTF-8, outside any tmux the tests run in, with the
// server's socket under `tmpdir`.
std::vector<std::string> client_env(const std::filesystem::path& tmpdir) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string_view v(*e);
    // The locale variables are dropped here because new values are added below, and a name listed
    // twice would leave it unclear which one counts.
    if (v.starts_with("TMUX=") || v.starts_with("TMUX_PANE=") || v.starts_with("TMUX_TMPDIR=") ||
        v.starts_with("LC_ALL=") || v.starts_with("LANG="))
      continue;
    env.emplace_back(v);
  }
  env.push_back("LC_ALL=C.UTF-8");
  env.push_back("LANG=C.UTF-8");
  if (!tmpdir.empty()) env.push_back("TMUX_TMPDIR=" + tmpdir.string());
  return env;
}

// Makes one shell word of any text: a quote inside closes the string, adds an escaped quote and
// opens it again, so a'b becomes 'a'\''b'.
std::string shell_quote(std::string_view s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') out += "'\\''";
    else out.push_back(c);
  }
  out += "'";
  return out;
}

std::string read_file_or_empty(const std::filesystem::path& p) {
  std::FILE* f = std::fopen(p.c_str(), "rb");
  if (!f) return {};
  std::string out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  std::fclose(f);
  return out;
}

// Builds one report from cells counted from 0, which the protocols count from 1. Pressing button 3
// at column 4, row 2 gives ESC[<2;5;3M in SGR, and ESC[M with the bytes 34, 37 and 35 in X10. An
// X10 coordinate has to fit in one byte, so 222 is the highest cell it can name.
std::string mouse_report(int col, int row, int button, bool press,
                         TmuxSession::MouseProtocol protocol) {
  const int code = button == 3 ? 2 : button == 2 ? 1 : 0;
  if (protocol == TmuxSession::MouseProtocol::sgr)
    return "\033[<" + std::to_string(code) + ";" + std::to_string(col + 1) + ";" +
           std::to_string(row + 1) + (press ? "M" : "m");
  // X10 reports say only "released", not which button.
  std::string s = "\033[M";
  s.push_back(static_cast<char>(32 + (press ? code : 3)));
  s.push_back(static_cast<char>(33 + col));
  s.push_back(static_cast<char>(33 + row));
  return s;
}

// Tells apart the sessions of one test process; the process id in the socket name tells apart test
// processes running side by side.
int counter = 0;

}  // namespace

// The answer is kept in a static, so tmux is tried once per process. A missing tmux gives a status
// other than 0.
bool TmuxSession::available() {
  static const bool ok = run({"tmux", "-V"}, client_env({})).status == 0;
  return ok;
}

TmuxSession::TmuxSession(Options options)
    : socket_("reader-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter)),
      target_("probe") {
  const std::filesystem::path cwd = options.cwd.empty() ? dir_.path() : options.cwd;
  dir_.write_file("tmux.conf",
                  "set -g status off\n"
                  "set -g history-limit 0\n");

  // The program runs under a shell that notes its process id, then execs it with a clean
  // environment; afterwards the shell records the terminal's settings and the exit status,
  // and stays (quietly) so the terminal can still be looked at.
  std::string launch = "sh -c 'echo $$ > \"$0.tmp\" && mv \"$0.tmp\" \"$0\" && exec \"$@\"' " +
                       shell_quote((dir_ / "pid").string()) + " env -i";
  // env -i empties the environment, so PATH has to be passed on explicitly for the program to be
  // found by name.
  const char* path = std::getenv("PATH");
  launch += " " + shell_quote(std::string("PATH=") + (path ? path : "/usr/bin:/bin"));
  launch += " " + shell_quote("HOME=" + dir_.path().string());
  for (const auto& [k, v] : options.env) launch += " " + shell_quote(k + "=" + v);
  for (const std::string& a : options.argv) launch += " " + shell_quote(a);
  // Only standard output is redirected; standard error still reaches the terminal.
  if (options.stdout_to) launch += " > " + shell_quote(options.stdout_to->string());

  // Ctrl+C reaches the whole process group; the shell outlives it (a trap with a command, so
  // the program still starts with the default action) to write down what happened.
  const std::string script = "trap : INT\ncd " + shell_quote(cwd.string()) + " || exit 97\n" +
                             launch +
                             "\nstatus=$?\n"
                             "stty -a > " + shell_quote((dir_ / "stty").string()) + " 2>&1\n" +
                             "echo $status > " + shell_quote((dir_ / "status.tmp").string()) +
                             " && mv " + shell_quote((dir_ / "status.tmp").string()) + " " +
                             shell_quote((dir_ / "status").string()) + "\nexec sleep 120\n";
  // The order in the script matters: the settings are saved before the status file appears, and
  // that file is renamed into place when complete. Once wait_exit sees it, both can be read whole.
  dir_.write_file("run.sh", script);

  tmux({"-f", (dir_ / "tmux.conf").string(), "new-session", "-d", "-s", target_, "-x",
        std::to_string(options.width), "-y", std::to_string(options.height),
        "sh " + shell_quote((dir_ / "run.sh").string())});
}

// The check is off because the server may already be gone, and a throw from a destructor would end
// the test program.
TmuxSession::~TmuxSession() { tmux({"kill-server"}, false); }

// Each call must use the same socket name and the same TMUX_TMPDIR, or the client would look for a
// different server. With check set, a failing command throws and names its arguments.
std::string TmuxSession::tmux(const std::vector<std::string>& args, bool check) const {
  std::vector<std::string> argv = {"tmux", "-u", "-L", socket_};
  argv.insert(argv.end(), args.begin(), args.end());
  Result r = run(argv, client_env(dir_.path()));
  if (check && r.status != 0) {
    std::string cmd;
    for (const std::string& a : args) cmd += " " + a;
    throw std::runtime_error("tmux" + cmd + " failed");
  }
  return r.out;
}

void TmuxSession::send_keys(std::initializer_list<std::string_view> names) {
  std::vector<std::string> args = {"send-keys", "-t", target_};
  for (std::string_view n : names) args.emplace_back(n);
  tmux(args);
}

void TmuxSession::send_keys(const std::vector<std::string>& names) {
  std::vector<std::string> args = {"send-keys", "-t", target_};
  args.insert(args.end(), names.begin(), names.end());
  tmux(args);
}

void TmuxSession::send_text(std::string_view text) {
  // -l makes tmux take the text literally; without it the text "Enter" would press the Enter key.
  tmux({"send-keys", "-t", target_, "-l", std::string(text)});
}

void TmuxSession::send_bytes(std::string_view bytes) {
  std::vector<std::string> args = {"send-keys", "-t", target_, "-H"};
  for (char c : bytes) {
    char hex[4];
    // The cast keeps bytes from 0x80 up to two digits. A negative char would widen to something
    // like ffffff9b and be cut to "fff" by the buffer.
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
    args.emplace_back(hex);
  }
  tmux(args);
}

void TmuxSession::mouse_press(int col, int row, int button, MouseProtocol protocol) {
  send_bytes(mouse_report(col, row, button, true, protocol));
}

void TmuxSession::mouse_release(int col, int row, int button, MouseProtocol protocol) {
  send_bytes(mouse_report(col, row, button, false, protocol));
}

void TmuxSession::mouse_clicks(const std::vector<std::pair<int, int>>& cells, int button,
                               MouseProtocol protocol) {
  std::string bytes;
  // Two cells give press, release, press, release in a single send-keys call.
  for (const auto& [col, row] : cells)
    bytes += mouse_report(col, row, button, true, protocol) +
             mouse_report(col, row, button, false, protocol);
  send_bytes(bytes);
}

void TmuxSession::mouse_wheel(int col, int row, int direction, MouseProtocol protocol) {
  // Wheel codes are 64 for up and 65 for down, so the X10 byte for down is 32 + 65 = 97. A
  // direction of 0 counts as down.
  const int code = direction < 0 ? 64 : 65;
  if (protocol == MouseProtocol::sgr) {
    send_bytes("\033[<" + std::to_string(code) + ";" + std::to_string(col + 1) + ";" +
               std::to_string(row + 1) + "M");
    return;
  }
  std::string s = "\033[M";
  s.push_back(static_cast<char>(32 + code));
  s.push_back(static_cast<char>(33 + col));
  s.push_back(static_cast<char>(33 + row));
  send_bytes(s);
}

void TmuxSession::resize(int width, int height) {
  tmux({"resize-window", "-t", target_, "-x", std::to_string(width), "-y",
        std::to_string(height)});
}

std::string TmuxSession::capture() const {
  last_screen_ = tmux({"capture-pane", "-p", "-t", target_});
  return last_screen_;
}

std::string TmuxSession::pane_format(std::string_view format) const {
  std::string out = tmux({"display-message", "-p", "-t", target_, std::string(format)});
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

bool TmuxSession::wait_until(const std::function<bool(const std::string&)>& done,
                             std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  for (;;) {
    // The screen is tested before the clock, so even a timeout of 0 looks at it once.
    if (done(capture())) return true;
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

bool TmuxSession::wait_for_text(std::string_view text, std::chrono::milliseconds timeout) {
  return wait_until([&](const std::string& s) { return s.find(text) != std::string::npos; },
                    timeout);
}

TmuxSession::Options TmuxSession::reader_on(const std::filesystem::path& books) {
  Options o;
  o.argv = {READER_BINARY};
  // TERM has to be given here, since the program does not inherit the one tmux sets.
  o.env = {{"TERM", "xterm-256color"}, {"LC_ALL", "C.UTF-8"}};
  o.cwd = books;
  return o;
}

bool TmuxSession::wait_for_text_gone(std::string_view text, std::chrono::milliseconds timeout) {
  // This holds at once if the text has not appeared yet, so wait for it to show before waiting for
  // it to go.
  return wait_until([&](const std::string& s) { return s.find(text) == std::string::npos; },
                    timeout);
}

// The launching shell writes its own id and then execs env and the program, and exec keeps the id,
// so the number is the program's.
int TmuxSession::pid() const {
  const std::string s = read_file_or_empty(dir_ / "pid");
  return s.empty() ? 0 : std::atoi(s.c_str());
}

void TmuxSession::signal(int sig) {
  const auto end = Clock::now() + std::chrono::seconds(3);
  while (pid() == 0 && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // If no id turned up within the three seconds, nothing is sent. The test for p > 0 matters: kill
  // with 0 would signal the tests' own process group.
  if (const int p = pid(); p > 0) kill(p, sig);
}

bool TmuxSession::wait_exit(std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  while (!dir_.exists("status")) {
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

std::optional<int> TmuxSession::exit_status() const {
  const std::string s = read_file_or_empty(dir_ / "status");
  // No value means the status file is absent, as it is while the program runs.
  if (s.empty()) return std::nullopt;
  return std::atoi(s.c_str());
}

std::string TmuxSession::stty_after() const { return read_file_or_empty(dir_ / "stty"); }

bool terminal_restored(const std::string& stty) {
  std::istringstream in(stty);
  bool echo = false, icanon = false, ixon = false;
  for (std::string w; in >> w;) {
    // Whole words are compared, so "echoe" or "-echoprt" does not count as echo. Empty input also
    // gives false, as all three settings must be seen on.
    if (w == "-echo" || w == "-icanon" || w == "-ixon") return false;
    echo = echo || w == "echo";
    icanon = icanon || w == "icanon";
    ixon = ixon || w == "ixon";
  }
  return echo && icanon && ixon;
}

::testing::AssertionResult quits_with_q(TmuxSession& t) {
  t.send_text("q");
  if (!t.wait_for_text("Exit Program"))
    return ::testing::AssertionFailure() << "no exit question:\n" << t.last_screen();
  // Enter is sent only once the question is on screen, so it cannot reach the reader ahead of it.
  t.send_keys({"Enter"});
  if (!t.wait_exit()) return ::testing::AssertionFailure() << "still running:\n" << t.last_screen();
  // An absent status also differs from 0, so it fails here and is shown as -1.
  if (t.exit_status() != 0)
    return ::testing::AssertionFailure() << "exit status " << t.exit_status().value_or(-1);
  return ::testing::AssertionSuccess();
}

}  // namespace testing_support
