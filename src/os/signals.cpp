/*
 * Keeps one pending stop signal in a flag that a handler may set and ordinary code polls and turns
 * into an exception.
 */
#include "os/signals.hpp"

#include <csignal>

namespace os {
namespace {
volatile std::sig_atomic_t g_stop_signal = 0;
}  // namespace

bool is_keyboard_signal(int sig) noexcept { return sig == SIGINT || sig == SIGQUIT; }

void note_stop_signal(int sig) noexcept {
  if (g_stop_signal == 0 || !is_keyboard_signal(sig)) g_stop_signal = sig;
}

int stop_signal() noexcept { return g_stop_signal; }

void clear_stop_signal() noexcept { g_stop_signal = 0; }

void check_stop() {
  // The flag is read once, so the number tested is the number thrown even if a handler runs in
  // between.
  if (int sig = g_stop_signal; sig != 0) throw Interrupted{sig};
}

}  // namespace os
