// The event loop: the one pull point and the order of its work (queued actions, queued focus
// events, the input turn, the timers' turn), do_events(), and the trace of the handlers it runs.
#include "forms/ui.hpp"

#include <algorithm>

#include "os/signals.hpp"

namespace forms {

namespace {

std::chrono::milliseconds timer_interval(const Timer& t) {
  return std::chrono::milliseconds(std::max(1, t.interval));
}

}  // namespace

// ---------------------------------------------------------------- the trace

void Ui::note(const Control& control, std::string_view event, std::optional<int> value) {
  if (!tracing) return;
  std::string line = control.name() + "." + std::string(event);
  if (value) line += " " + std::to_string(*value);
  trace.push_back(std::move(line));
}

// ---------------------------------------------------------------- queued actions and focus events

void Ui::post(std::function<void()> action) { posted_.push_back(Posted{std::move(action)}); }

void Ui::post_click(Control& control) { posted_.push_back(Posted{{}, &control}); }

void Ui::post_input(InputEvent event) { posted_input_.push_back(event); }

bool Ui::run_posted() {
  if (posted_.empty()) return false;
  Posted p = std::move(posted_.front());
  posted_.pop_front();
  if (Control* c = p.click) {
    if (!c->on_click || !c->usable() || c->form() == nullptr || !accepts_input(*c->form()))
      return true;
    note(*c, "Click");
    auto handler = c->on_click;
    handler();
  } else if (p.action) {
    p.action();
  }
  return true;
}

bool Ui::deliver_focus_event() {
  if (focus_events_.empty()) return false;
  FocusEvent e = focus_events_.front();
  focus_events_.pop_front();
  note(*e.control, e.got ? "GotFocus" : "LostFocus");
  auto handler = e.got ? e.control->on_got_focus : e.control->on_lost_focus;
  if (handler) handler();
  return true;
}

void Ui::flush_focus_events() {
  while (deliver_focus_event()) {
  }
}

// ---------------------------------------------------------------- timers

void Ui::sync_timers(Instant now) {
  for (TimerSlot& slot : timers_) {
    const Timer& t = *slot.timer;
    if (!t.enabled) {
      slot.armed = false;
    } else if (!slot.armed || slot.armed_interval != t.interval) {
      slot.armed = true;
      slot.armed_interval = t.interval;
      slot.due = now + timer_interval(t);
    }
  }
}

bool Ui::timer_due(Instant now) const {
  return std::any_of(timers_.begin(), timers_.end(), [&](const TimerSlot& s) {
    return s.armed && !s.running && s.due <= now;
  });
}

std::optional<Instant> Ui::next_timer_due() const {
  std::optional<Instant> next;
  for (const TimerSlot& s : timers_)
    if (s.armed && !s.running && (!next || s.due < *next)) next = s.due;
  return next;
}

void Ui::start_timer_turn() {
  turn_ = Turn::timers;
  for (TimerSlot& s : timers_) s.fired_this_pass = false;
}

// Fires the next due timer that has not fired in this pass.
bool Ui::fire_next_timer() {
  if (timers_.empty()) return false;
  Instant now = backend_.now();
  sync_timers(now);
  for (TimerSlot& slot : timers_) {
    if (!slot.armed || slot.fired_this_pass || slot.running || now < slot.due) continue;
    Timer* timer = slot.timer;
    slot.fired_this_pass = true;
    slot.due = now + timer_interval(*timer);
    slot.running = true;
    struct Done {
      Ui& ui;
      Timer* timer;
      ~Done() {
        for (TimerSlot& s : ui.timers_)
          if (s.timer == timer) s.running = false;
      }
    } done{*this, timer};
    note(*timer, "Timer");
    auto handler = timer->on_timer;
    if (handler) handler();
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- the pull point

// The input turn. Waiting (the main loop, show_modal): one event, waited for until the next
// timer is due, or only what is ready when one is due already; then the timers' turn.
// do_events(): every event that is ready, then the timers' turn.
void Ui::take_input(bool blocking) {
  if (!posted_input_.empty()) {
    InputEvent event = posted_input_.front();
    posted_input_.pop_front();
    if (blocking) start_timer_turn();
    dispatch(event);
    return;
  }
  if (blocking) {
    Instant now = backend_.now();
    sync_timers(now);
    if (!hold_screen_for_input(now)) refresh();
    std::optional<InputEvent> event =
        timer_due(now) ? backend_.ready_input() : backend_.wait_input(next_timer_due());
    start_timer_turn();
    if (event) dispatch(*event);
    return;
  }
  if (may_poll_) {
    if (auto event = backend_.poll_input()) {
      dispatch(*event);
      return;
    }
  }
  start_timer_turn();
}

// While more input waits, the screen is not shown: a burst of keys (typed ahead, a key held
// down, a terminal writing many at once) is handled key by key, every key doing all it does,
// and shown once after it. A burst that goes on longer than burst_redraw_interval is shown
// that often, so a stream of input still shows its progress.
bool Ui::hold_screen_for_input(Instant now) {
  if (!backend_.input_pending()) return false;
  if (!held_since_) held_since_ = now;
  return now - *held_since_ < burst_redraw_interval;
}

// After every handler a focused control that has been hidden or disabled hands the focus on:
// to the first control of its form in tab order, or else to the top form that takes input.
// It stands beside the loop, which runs it twice a pass, so that its common case (the focused
// control still usable) stays a few instructions there.
void Ui::hand_on_focus() {
  if (focused_ == nullptr || focused_->usable()) return;
  Control* target = nullptr;
  if (Form* f = focused_->form(); f != nullptr && f->visible && accepts_input(*f)) {
    auto order = f->tab_order();
    if (!order.empty()) target = order.front();
  }
  for (auto it = order_.rbegin(); it != order_.rend() && target == nullptr; ++it)
    if ((*it)->visible && accepts_input(**it)) target = preferred_control(**it);
  if (target != nullptr && target != focused_) set_focus(*target);
}

// The one pull point: one piece of work in the fixed order (queued actions, queued focus
// events, then the turns of input and timers), followed by the focus hand-on. Without
// blocking it gives false at the end of a pass, when the timers have had their turn.
bool Ui::next_event(bool blocking) {
  hand_on_focus();
  bool did = run_posted() || deliver_focus_event();
  if (!did && turn_ == Turn::timers) {
    did = fire_next_timer();
    if (!did) {
      turn_ = Turn::input;
      if (!blocking) return false;
    }
  }
  if (!did) take_input(blocking);
  hand_on_focus();
  return true;
}

void Ui::run() {
  for (;;) next_event(true);
}

void Ui::do_events() {
  os::check_stop();
  Instant now = backend_.now();
  bool outer_may_poll = may_poll_;
  may_poll_ = backend_.polling_is_cheap() || now - last_poll_ >= poll_interval;
  if (may_poll_) last_poll_ = now;
  try {
    while (next_event(false)) {
    }
  } catch (...) {
    may_poll_ = outer_may_poll;
    throw;
  }
  may_poll_ = outer_may_poll;
  if (backend_.now() - last_redraw_ >= redraw_interval) refresh();
}

}  // namespace forms
