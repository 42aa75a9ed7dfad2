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

// From a signal handler: notes the request (async-signal-safe).
void note_stop_signal(int sig) noexcept;
// The signal noted, 0 when none.
int stop_signal() noexcept;
// Forgets a noted request (a Ctrl+C that was meant for a child program).
void clear_stop_signal() noexcept;
// Throws Interrupted when a stop request has arrived. Cheap enough for every step of a loop.
void check_stop();

}  // namespace os
