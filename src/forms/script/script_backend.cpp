#include "forms/script/script_backend.hpp"

#include <stdexcept>
#include <string>

#include "forms/script/key_names.hpp"
#include "text/cp850.hpp"

namespace forms::script {

ScriptBackend& ScriptBackend::push(Step step) {
  steps_.push_back(std::move(step));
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
    key(key_for_char(byte ? *byte : static_cast<unsigned char>('?')));
  }
  return *this;
}

ScriptBackend& ScriptBackend::press(int col, int row, int button) {
  Step s;
  s.event = MouseEvent{MouseEvent::Kind::press, button, 0, col, row};
  return push(std::move(s));
}

ScriptBackend& ScriptBackend::release(int col, int row, int button) {
  Step s;
  s.event = MouseEvent{MouseEvent::Kind::release, button, 0, col, row};
  return push(std::move(s));
}

ScriptBackend& ScriptBackend::click(int col, int row, int button) {
  press(col, row, button);
  return release(col, row, button);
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

ScriptBackend& ScriptBackend::busy_key(std::string_view name) {
  key(name);
  steps_.back().busy = true;
  return *this;
}

void ScriptBackend::present(const Screen& screen) {
  last_ = screen;
  ++presents_;
}

std::optional<InputEvent> ScriptBackend::wait_input(std::optional<Instant> deadline) {
  for (;;) {
    while (!steps_.empty() && steps_.front().kind == Step::Kind::check) {
      Check c = std::move(steps_.front().check);
      steps_.pop_front();
      c(last_);
    }
    if (steps_.empty()) {
      // A timer that is due still runs (a start without books opens its dialog from one);
      // a program that only ever waits on timers ends the run after a while all the same.
      if (!deadline || ++idle_timeouts_ > kMaxIdleTimeouts) throw Ended{};
      if (*deadline > now_) now_ = *deadline;
      return std::nullopt;
    }
    idle_timeouts_ = 0;
    Step& s = steps_.front();
    if (!s.arrival) s.arrival = now_ + (s.kind == Step::Kind::wait ? s.delay : Instant(step_delay));
    if (deadline && *deadline < *s.arrival) {
      if (*deadline > now_) now_ = *deadline;
      return std::nullopt;
    }
    now_ = std::max(now_, *s.arrival);
    if (s.kind == Step::Kind::wait) {
      steps_.pop_front();
      continue;
    }
    InputEvent event = s.event;
    steps_.pop_front();
    return event;
  }
}

std::optional<InputEvent> ScriptBackend::poll_input() {
  if (steps_.empty() || !steps_.front().busy) return std::nullopt;
  InputEvent event = steps_.front().event;
  steps_.pop_front();
  return event;
}

}  // namespace forms::script
