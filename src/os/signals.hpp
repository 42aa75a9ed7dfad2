#pragma once
// Stop requests from the system: SIGINT, SIGTERM and SIGHUP (and the other signals whose
// default action ends the program) are noted by the terminal's signal handlers here, and the
// program leaves through its normal way out (the terminal restored) at the next point that
// checks: every wait for input, every pass of do_events() and every step of a long loop.
namespace os {

// Thrown by check_stop() and the back ends when a stop request has arrived. It unwinds
// everything; main() restores the terminal and ends the program as the signal would have.
struct Interrupted {
  int signal_number;
};

// Ctrl+C and Ctrl+\ typed at the terminal (SIGINT, SIGQUIT): they reach every program of the
// terminal's foreground group, so while a child program has the terminal they are its own.
bool is_keyboard_signal(int sig) noexcept;

// From a signal handler: notes the request (async-signal-safe). A keyboard signal does not
// replace a request noted before it, so a SIGTERM or SIGHUP is not forgotten when the Ctrl+C
// that follows it was meant for a child program.
void note_stop_signal(int sig) noexcept;
// The signal noted, 0 when none.
int stop_signal() noexcept;
// Forgets a noted request (a Ctrl+C that was meant for a child program).
void clear_stop_signal() noexcept;
// Throws Interrupted when a stop request has arrived. Cheap enough for every step of a loop.
void check_stop();

}  // namespace os
