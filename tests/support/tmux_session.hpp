#pragma once
// A program running in a terminal of its own, for end-to-end tests of the terminal back end: a
// detached tmux session on a private server (its own socket, so a user's tmux is never
// touched), with keys and mouse reports sent in, the screen read back, and the terminal's
// modes and the exit status read after the program ends.
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace testing_support {

class TmuxSession {
 public:
  struct Options;
  // The reader itself on a book directory, in an xterm-like UTF-8 terminal.
  static Options reader_on(const std::filesystem::path& books);

  struct Options {
    std::vector<std::string> argv;                             // the program and its arguments
    std::vector<std::pair<std::string, std::string>> env;      // on top of PATH and HOME only
    std::filesystem::path cwd;                                 // empty: a fresh temporary one
    std::optional<std::filesystem::path> stdout_to;            // send standard output to a file
    int width = 80;
    int height = 25;
  };

  // Whether tmux can be run here; tests skip otherwise.
  static bool available();

  explicit TmuxSession(Options options);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Keys by tmux's names ("F5", "M-x", "C-c", "Escape", "Up"), each one key.
  void send_keys(std::initializer_list<std::string_view> names);
  // The keys all in one go, as a terminal writes a burst of them.
  void send_keys(const std::vector<std::string>& names);
  // Text typed as it is (UTF-8).
  void send_text(std::string_view text);
  // Bytes written to the program's input as they are (escape sequences, mouse reports).
  void send_bytes(std::string_view bytes);

  // Mouse reports the way a terminal writes them; SGR ("\e[<b;x;yM") or the classic X10 form
  // ("\e[M" and three bytes), whichever the program's TERM asks for. Cells count from 0.
  enum class MouseProtocol { sgr, x10 };
  void mouse_press(int col, int row, int button, MouseProtocol protocol);  // button 1 left, 3 right
  void mouse_release(int col, int row, int button, MouseProtocol protocol);
  // Quick clicks: the press and release of each, all written at once, as a fast hand makes
  // them reach the program in one read.
  void mouse_clicks(const std::vector<std::pair<int, int>>& cells, int button,
                    MouseProtocol protocol);
  // A wheel notch: -1 up (away from the user), +1 down; terminals send it as a press of
  // button 4 or 5 with no release.
  void mouse_wheel(int col, int row, int direction, MouseProtocol protocol);

  void resize(int width, int height);

  // The screen as text, one line per row (trailing blanks trimmed by tmux).
  std::string capture() const;
  // The terminal's state by tmux's format names, e.g. "#{alternate_on} #{mouse_any_flag}".
  std::string pane_format(std::string_view format) const;
  // Polls the screen until `done` holds or `timeout` passes; gives whether it held. The last
  // screen read is kept for failure messages.
  bool wait_until(const std::function<bool(const std::string&)>& done,
                  std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));
  bool wait_for_text(std::string_view text,
                     std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));
  bool wait_for_text_gone(std::string_view text,
                          std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));
  const std::string& last_screen() const { return last_screen_; }

  // The program's process id (0 before it started) and a signal sent to it.
  int pid() const;
  void signal(int sig);

  // After the program ended: its exit status as the shell reports it (128 + N after signal N),
  // and the terminal's settings (`stty -a`) read right after it.
  bool wait_exit(std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));
  std::optional<int> exit_status() const;
  std::string stty_after() const;

  const TempDir& dir() const { return dir_; }

 private:
  std::string tmux(const std::vector<std::string>& args, bool check = true) const;

  TempDir dir_;
  std::string socket_;
  std::string target_;
  mutable std::string last_screen_;
};

// Whether `stty -a` output shows echo, line editing and flow control (Ctrl+S, Ctrl+Q) as the
// shell has them: the terminal restored after the program.
bool terminal_restored(const std::string& stty);

// Q, then Enter on "Exit Program": the reader ends with status 0. On failure, the screen.
::testing::AssertionResult quits_with_q(TmuxSession& t);

}  // namespace testing_support
