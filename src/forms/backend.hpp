#pragma once
// What the toolkit needs of a screen and keyboard: present the screen buffer with its cursor,
// wait for input until a deadline, poll for input, tell the time, and step aside while another
// program uses the terminal. Two back ends implement it: the real terminal (ncursesw) and the
// scripted one that tests and the --script mode drive.
#include <optional>
#include <string>

#include "forms/keys.hpp"
#include "forms/screen.hpp"
#include "os/signals.hpp"

namespace forms {

// The toolkit asks for input three ways: wait_input() when its loop has nothing else to do
// (until the next timer is due), ready_input() between timer firings when a timer is already
// due, and poll_input() from do_events() inside long operations. wait_input(), ready_input()
// and poll_input() throw os::Interrupted when the user or the system asked the program to stop
// (os/signals.hpp).
class Backend {
 public:
  virtual ~Backend() = default;

  // Shows the screen (only what changed need be written) and its cursor.
  virtual void present(const Screen& screen) = 0;

  // Waits for the next input event; gives nothing when `deadline` (on the back end's own clock)
  // passes first. Without a deadline it waits until there is input.
  virtual std::optional<InputEvent> wait_input(std::optional<Instant> deadline) = 0;

  // The next input event if one is ready, without waiting. The toolkit calls this from
  // do_events() inside long operations.
  virtual std::optional<InputEvent> poll_input() = 0;

  // The next input event if one is ready, without waiting, for the loop that waits for input
  // but has a timer due already (a slow timer must not keep a typed key out).
  virtual std::optional<InputEvent> ready_input() { return poll_input(); }

  // Whether more input is waiting already (keys typed ahead, a burst a terminal wrote at once):
  // the loop takes it before showing the screen, and shows the screen once after the burst.
  // Asked before each wait for input; it may read what is ready into the back end's own queue,
  // but never waits.
  virtual bool input_pending() { return false; }

  // Monotonic time since the back end started.
  virtual Instant now() = 0;

  // Whether poll_input() is so cheap that do_events() may call it every time instead of every
  // few milliseconds (the scripted back end, whose clock stands still between steps).
  virtual bool polling_is_cheap() const { return false; }

  // Give the terminal to another program and take it back (screen, keyboard and mouse modes).
  virtual void suspend() {}
  virtual void resume() {}
  // While suspended: clears the plain screen and writes the text (UTF-8) on it, for the
  // command line shown before a program runs.
  virtual void show_plain(const std::string& /*text*/) {}

  // The mouse-pointer style 0..12 the program asks for (an hourglass while searching and so
  // on). A back end shows it as well as it can or not at all.
  virtual void set_mouse_pointer(int /*style*/) {}
};

}  // namespace forms
