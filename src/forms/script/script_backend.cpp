/*
 * Builds a queue of steps and plays it back as input on a simulated clock. The builder methods all
 * end in push(), and the busy forms then flag the step just queued. On playback, wait_input()
 * jumps the clock to the front step or to the caller's deadline, while poll_input() creeps forward
 * and takes only flagged input. Both run the checks that reach the front against the last screen
 * presented, so what a check sees depends on the present() before it.
 */
#include "forms/script/script_backend.hpp"

#include <stdexcept>
#include <string>

#include "forms/script/key_names.hpp"
#include "text/cp850.hpp"

namespace forms::script {

ScriptBackend& ScriptBackend::push(Step step) {
  steps_.push_back(std::move(step));
  // Steps added after the script ran dry earn a new final turn for the timers.
  ran_out_ = false;
  return *this;
}

ScriptBackend& ScriptBackend::key(std::string_view name) {
  auto k = parse_key_name(name);
  if (!k) throw std::invalid_argument("unknown key name: " + std::string(name));
  return key(*k);
}

ScriptBackend& ScriptBackend::key(KeyEvent k) {
  Step s;
  s.event = k;
  return push(std::move(s));
}

ScriptBackend& ScriptBackend::keys(std::initializer_list<std::string_view> names) {
  for (auto name : names) key(name);
  return *this;
}

ScriptBackend& ScriptBackend::type(std::string_view utf8) {
  while (!utf8.empty()) {
    char32_t u = text::next_utf8(utf8);
    auto byte = text::unicode_to_cp850(u);
    // A character that code page 850 lacks is typed as a question mark, so the number of keys
    // still matches the text.
    key(key_for_char(byte ? *byte : static_cast<unsigned char>('?')));
  }
  return *this;
}

ScriptBackend& ScriptBackend::mouse(MouseEvent::Kind kind, int col, int row, int button) {
  Step s;
  s.event = MouseEvent{kind, button, 0, col, row};
  return push(std::move(s));
}

ScriptBackend& ScriptBackend::press(int col, int row, int button) {
  return mouse(MouseEvent::Kind::press, col, row, button);
}

ScriptBackend& ScriptBackend::release(int col, int row, int button) {
  return mouse(MouseEvent::Kind::release, col, row, button);
}

ScriptBackend& ScriptBackend::click(int col, int row, int button) {
  press(col, row, button);
  return release(col, row, button);
}

ScriptBackend& ScriptBackend::wheel(int col, int row, int direction) {
  // The button field carries the direction here; zero counts as 1.
  return mouse(MouseEvent::Kind::wheel, col, row, direction < 0 ? -1 : 1);
}

ScriptBackend& ScriptBackend::wait(std::chrono::milliseconds ms) {
  Step s;
  s.kind = Step::Kind::wait;
  s.delay = ms;
  return push(std::move(s));
}

ScriptBackend& ScriptBackend::check(Check c) {
  Step s;
  s.kind = Step::Kind::check;
  s.check = std::move(c);
  return push(std::move(s));
}

ScriptBackend& ScriptBackend::busy(ScriptBackend& last) {
  // Relies on the argument having been evaluated first, so the step to flag is already at the
  // back.
  steps_.back().busy = true;
  return last;
}

ScriptBackend& ScriptBackend::busy_key(std::string_view name) { return busy(key(name)); }

ScriptBackend& ScriptBackend::busy_press(int col, int row, int button) {
  return busy(press(col, row, button));
}

ScriptBackend& ScriptBackend::busy_release(int col, int row, int button) {
  return busy(release(col, row, button));
}

ScriptBackend& ScriptBackend::busy_click(int col, int row, int button) {
  // Each half is flagged by itself, since poll_input() looks at the flag of one input step at a
  // time.
  busy_press(col, row, button);
  return busy_release(col, row, button);
}

void ScriptBackend::present(const Screen& screen) {
  last_ = screen;
  ++presents_;
}

void ScriptBackend::run_checks() {
  while (!steps_.empty() && steps_.front().kind == Step::Kind::check) {
    // The step leaves the queue before its check runs, so a check that throws is not run again and
    // one that adds steps is harmless.
    Check c = std::move(steps_.front().check);
    steps_.pop_front();
    c(last_);
  }
}

Instant ScriptBackend::arrival(Step& s) {
  // Fixed at the first look; recomputed on each call it would move along with the clock, and
  // polling would never reach it.
  if (!s.arrival) s.arrival = now_ + (s.kind == Step::Kind::wait ? s.delay : Instant(step_delay));
  return *s.arrival;
}

std::optional<InputEvent> ScriptBackend::wait_input(std::optional<Instant> deadline) {
  for (;;) {
    run_checks();
    if (steps_.empty()) {
      if (!deadline || ran_out_) throw Ended{};
      ran_out_ = true;
      if (*deadline > now_) now_ = *deadline;
      return std::nullopt;
    }
    Step& s = steps_.front();
    Instant at = arrival(s);
    // With a step due at 50 ms and a deadline of 30, the clock stops at 30 and the step keeps its
    // 50. On a tie the step wins.
    if (deadline && *deadline < at) {
      if (*deadline > now_) now_ = *deadline;
      return std::nullopt;
    }
    now_ = std::max(now_, at);
    if (auto event = take_front()) return event;
  }
}

bool ScriptBackend::input_pending() {
  if (steps_.empty()) return false;
  Step& s = steps_.front();
  return s.kind == Step::Kind::input && arrival(s) <= now_;
}

std::optional<InputEvent> ScriptBackend::take_front() {
  Step s = std::move(steps_.front());
  steps_.pop_front();
  if (s.kind == Step::Kind::wait) return std::nullopt;  // its time has passed
  return s.event;
}

std::optional<InputEvent> ScriptBackend::poll_input() {
  now_ += poll_step;
  // Only a busy step, and the checks and waits just before it, belong to the busy loop.
  auto next_input = steps_.begin();
  while (next_input != steps_.end() && next_input->kind != Step::Kind::input) ++next_input;
  // Tested before any check runs, so checks ahead of an ordinary step stay queued for
  // wait_input().
  if (next_input == steps_.end() || !next_input->busy) return std::nullopt;
  for (;;) {
    run_checks();
    // The queue cannot be empty here: the busy input found above still lies ahead, and a wait that
    // is taken just loops on to it.
    Step& s = steps_.front();
    if (now_ < arrival(s)) return std::nullopt;
    if (auto event = take_front()) return event;
  }
}

}  // namespace forms::script
