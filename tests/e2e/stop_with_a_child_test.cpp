// A stop request (SIGTERM, SIGHUP, Ctrl+C) while the reader waits for a program it started: the
// program goes (SIGTERM, SIGKILL for one that ignores it), the terminal is restored and the
// reader ends as the signal would have ended it. The printer command runs behind a pipe while
// the reader's screen stays up; an extra program has the terminal.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/child_reader.hpp"
#include "support/book_builder.hpp"
#include "support/temp_dir.hpp"
#include "support/tmux_session.hpp"

namespace stop_with_a_child_test {

namespace {

using testing_support::BookSpec;
using testing_support::process_gone;
using testing_support::TempDir;
using testing_support::terminal_restored;
using testing_support::TmuxSession;
using Clock = std::chrono::steady_clock;

// Waits (a bounded while) for a condition that another process brings about.
bool eventually(const std::function<bool()>& done,
                std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
  const auto end = Clock::now() + timeout;
  while (!done()) {
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The process id a program wrote into a file of the book directory, once it is there.
int written_pid(const TempDir& books, const std::string& name) {
  int pid = 0;
  eventually([&] {
    if (!books.exists(name)) return false;
    std::istringstream in(books.read_file(name));
    return static_cast<bool>(in >> pid) && pid > 0;
  });
  return pid;
}

constexpr const char* kModes =
    "screen #{alternate_on} mouse #{mouse_any_flag} keypad #{keypad_cursor_flag} cursor "
    "#{cursor_flag}";

TEST(StopWithAChild, EndsTheChildRestoresTheTerminalAndExitsAsTheSignal) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed; it runs these tests";
  enum class Via { printer, extra_program };
  struct Case {
    const char* what;
    Via via;
    // The printer command, or the extra program's script: it writes the process id to be
    // watched into CHILD.PID of the book directory and then hangs.
    std::string command;
    int signal;        // sent to the reader, or 0 for Ctrl+C typed
    int status;
  };
  const Case cases[] = {
      {"printer, SIGTERM", Via::printer, "|echo $$ > CHILD.PID; exec sleep 1000", SIGTERM,
       128 + SIGTERM},
      {"printer, SIGHUP", Via::printer, "|echo $$ > CHILD.PID; exec sleep 1000", SIGHUP,
       128 + SIGHUP},
      {"printer, Ctrl+C", Via::printer, "|echo $$ > CHILD.PID; exec sleep 1000", 0,
       128 + SIGINT},
      // A pipeline: the process watched is one of the command's own children.
      {"printer pipeline", Via::printer,
       "|sh -c 'echo $$ > CHILD.PID; exec sleep 1000' | cat", SIGTERM, 128 + SIGTERM},
      // SIGTERM ignored: SIGKILL after the grace.
      {"printer ignoring SIGTERM", Via::printer,
       "|trap '' TERM; echo $$ > CHILD.PID; exec sleep 1000", SIGTERM, 128 + SIGTERM},
      {"extra program, SIGTERM", Via::extra_program,
       "#!/bin/sh\necho $$ > CHILD.PID\nexec sleep 1000\n", SIGTERM, 128 + SIGTERM},
      {"extra program, SIGHUP", Via::extra_program,
       "#!/bin/sh\necho $$ > CHILD.PID\nexec sleep 1000\n", SIGHUP, 128 + SIGHUP},
      {"extra program ignoring SIGTERM", Via::extra_program,
       "#!/bin/sh\ntrap '' TERM\necho $$ > CHILD.PID\nexec sleep 1000\n", SIGTERM,
       128 + SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir books;
    testing_support::write_book(books.path(), BookSpec::simple("DATA.ABC", "Alpha", {2}));
    TmuxSession::Options o = TmuxSession::reader_on(books.path());
    if (c.via == Via::printer) {
      o.env.push_back({"READER_PRINTER", c.command});
    } else {
      books.write_file("ZEBHANG.COM", c.command);
      std::filesystem::permissions(books / "ZEBHANG.COM", std::filesystem::perms::owner_all);
    }
    TmuxSession t(o);
    ASSERT_TRUE(t.wait_for_text("Alpha - Chapter 1")) << t.last_screen();
    if (c.via == Via::printer) {
      t.send_keys({"F2"});  // Print Screen
    } else {
      t.send_keys({"M-x"});
      ASSERT_TRUE(t.wait_for_text("Hang")) << t.last_screen();
      t.send_keys({"Enter"});
    }
    const int child = written_pid(books, "CHILD.PID");
    ASSERT_GT(child, 0) << t.last_screen();

    if (c.signal != 0) t.signal(c.signal);
    else t.send_keys({"C-c"});
    const bool exited = t.wait_exit(std::chrono::milliseconds(10000));
    EXPECT_TRUE(exited) << "the reader still runs\n" << t.capture();
    if (exited) {
      EXPECT_EQ(t.exit_status(), c.status);
      EXPECT_TRUE(eventually([&] { return process_gone(child); })) << "the child still runs";
      EXPECT_TRUE(terminal_restored(t.stty_after())) << t.stty_after();
      EXPECT_EQ(t.pane_format(kModes), "screen 0 mouse 0 keypad 0 cursor 1");
    }
    // Nothing of a failed case stays behind.
    if (!process_gone(child)) ::kill(child, SIGKILL);
    if (!exited && t.pid() > 0) ::kill(t.pid(), SIGKILL);
  }
}

}  // namespace

}  // namespace stop_with_a_child_test
