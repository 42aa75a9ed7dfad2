#pragma once
// The scripted back end: a queue of steps (keys, typed text, mouse presses and releases at
// cells, waits, and checks that run when the program next waits for input, at whatever depth
// of modal forms). When the queue is empty while the program waits for input, the run ends
// with ScriptBackend::Ended, so a test never hangs (timers that are due still fire first). Its clock stands still except where the
// script moves it: each input arrives a short step after the previous one, so timers that are
// due sooner fire first.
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
  ScriptBackend& wait(std::chrono::milliseconds ms);
  ScriptBackend& check(Check check);
  // A key meant for do_events() inside a long operation (a stop request during a scan).
  ScriptBackend& busy_key(std::string_view name);

  // How long after the previous input each input arrives, on the script's clock.
  std::chrono::milliseconds step_delay{50};

  const Screen& screen() const { return last_; }
  std::size_t remaining() const { return steps_.size(); }
  long presents() const { return presents_; }

  // Backend
  void present(const Screen& screen) override;
  std::optional<InputEvent> wait_input(std::optional<Instant> deadline) override;
  std::optional<InputEvent> poll_input() override;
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

  static constexpr int kMaxIdleTimeouts = 1000;
  std::deque<Step> steps_;
  int idle_timeouts_ = 0;
  Screen last_;
  Instant now_{};
  long presents_ = 0;
  int mouse_pointer_ = 0;
};

}  // namespace forms::script
