#pragma once
// The scripted back end: a queue of steps (keys, typed text, mouse presses, releases and wheel
// notches at cells, waits, and checks that run when reached, at whatever depth of modal forms)
// played against a clock of its own.
//
// The clock stands still except where the script moves it: each input arrives step_delay after
// the step before it was reached, a wait lets its time pass (timers due meanwhile fire first),
// and each poll_input() of a long operation's do_events() moves it on by poll_step, so a
// scripted scan takes time, redraws now and then and lets its timers fire.
//
// Steps meant for the busy loop (busy_key, busy_press, ...: a stop request during a scan) are
// the only ones do_events() takes; the checks and waits just before such a step belong to the
// busy loop too (a check that looks at the progress drawn, a wait that lets the scan run a
// while). Other steps wait for the program to wait for input; a busy step still there when it
// does is taken as ordinary input.
//
// Input is waiting when the next step is an input that arrives at the clock's present time
// (steps a zero step_delay sends together, as a terminal sends a burst of keys); a check or a
// wait before it is not input, so a check always sees the screen shown.
//
// When the script has run out, the program's timers get one more turn (the clock moves once
// to the next due time: a start-up timer still fires) and the next wait for input ends the run
// with ScriptBackend::Ended, so a test never hangs.
#include <chrono>
#include <deque>
#include <functional>
#include <string_view>

#include "forms/backend.hpp"

namespace forms::script {

class ScriptBackend final : public Backend {
 public:
  struct Ended {};  // the script ran out while the program waited for input

  using Check = std::function<void(const Screen&)>;

  // Building the script. Names as in key_names.hpp; an unknown name throws
  // std::invalid_argument.
  ScriptBackend& key(std::string_view name);
  ScriptBackend& key(KeyEvent key);
  ScriptBackend& keys(std::initializer_list<std::string_view> names);
  ScriptBackend& type(std::string_view utf8);
  ScriptBackend& press(int col, int row, int button = 1);
  ScriptBackend& release(int col, int row, int button = 1);
  ScriptBackend& click(int col, int row, int button = 1);
  // A wheel notch: direction -1 away from the user, +1 towards the user.
  ScriptBackend& wheel(int col, int row, int direction);
  ScriptBackend& wait(std::chrono::milliseconds ms);
  ScriptBackend& check(Check check);
  // Input meant for do_events() inside a long operation (a stop request during a scan).
  ScriptBackend& busy_key(std::string_view name);
  ScriptBackend& busy_press(int col, int row, int button = 1);
  ScriptBackend& busy_release(int col, int row, int button = 1);
  ScriptBackend& busy_click(int col, int row, int button = 1);

  // How long after the previous input each input arrives, on the script's clock.
  std::chrono::milliseconds step_delay{50};
  // How far each poll_input() moves the clock on.
  std::chrono::nanoseconds poll_step = std::chrono::milliseconds(1);
  // Moves the clock on, as a handler that takes that long would (a slow timer in a test).
  void pass_time(std::chrono::nanoseconds d) { now_ += d; }

  const Screen& screen() const { return last_; }
  std::size_t remaining() const { return steps_.size(); }
  long presents() const { return presents_; }

  // Backend
  void present(const Screen& screen) override;
  std::optional<InputEvent> wait_input(std::optional<Instant> deadline) override;
  std::optional<InputEvent> poll_input() override;
  std::optional<InputEvent> ready_input() override { return wait_input(now_); }
  bool input_pending() override;
  Instant now() override { return now_; }
  bool polling_is_cheap() const override { return true; }
  void set_mouse_pointer(int style) override { mouse_pointer_ = style; }
  int mouse_pointer() const { return mouse_pointer_; }

 private:
  struct Step {
    enum class Kind { input, wait, check } kind = Kind::input;
    InputEvent event;
    Check check;
    Instant delay{};
    bool busy = false;
    std::optional<Instant> arrival;
  };
  ScriptBackend& push(Step step);
  ScriptBackend& mouse(MouseEvent::Kind kind, int col, int row, int button);
  ScriptBackend& busy(ScriptBackend& last);
  // Runs the checks at the front of the queue.
  void run_checks();
  // When the front step arrives on the clock: set the first time it is looked at.
  Instant arrival(Step& s);
  // Takes the front step: its event, or nothing for a wait (whose time has passed).
  std::optional<InputEvent> take_front();

  std::deque<Step> steps_;
  bool ran_out_ = false;  // the one turn after the script ran out has been given
  Screen last_;
  Instant now_{};
  long presents_ = 0;
  int mouse_pointer_ = 0;
};

}  // namespace forms::script
