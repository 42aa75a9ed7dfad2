#pragma once
// The real terminal, through ncursesw: the 80 × 25 screen pinned at the top left, code page 850
// shown as Unicode (ASCII where the locale is not UTF-8), the 16 colours mapped to what the
// terminal has, keys and the xterm mouse decoded, resizes, stop signals and child programs
// handled, and the terminal put back as it was on every way out.
//
// Use from main:
//   auto term = forms::terminal::TerminalBackend::open();   // may throw TerminalUnavailable
//   ... run the toolkit on *term ...
// and catch os::Interrupted outside the scope of `term`: once the back end is destroyed
// (terminal restored), call forms::terminal::reraise(e.signal_number).
#include <memory>
#include <optional>
#include <stdexcept>

#include "forms/backend.hpp"

namespace forms::terminal {

// The full-screen display cannot start here (no terminal, unknown or too simple a terminal).
// what() is one line for the user.
class TerminalUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TerminalBackend final : public Backend {
 public:
  static std::unique_ptr<TerminalBackend> open();
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  void present(const Screen& screen) override;
  std::optional<InputEvent> wait_input(std::optional<Instant> deadline) override;
  std::optional<InputEvent> poll_input() override;
  bool input_pending() override;
  Instant now() override;
  void suspend() override;
  void resume() override;
  void show_plain(const std::string& text) override;
  void set_mouse_pointer(int style) override;

 private:
  struct State;
  TerminalBackend();
  std::unique_ptr<State> s_;
};

// Ends the program as signal `sig` ends it by default, so the shell sees 128 + sig. Call it
// after the back end is gone and the program has saved what it must.
[[noreturn]] void reraise(int sig);

}  // namespace forms::terminal
