// Timers: one list over the loaded forms that follows the timers' fields, each due timer firing
// at most once per pass after pending input, and a scripted run that ends when the script does.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "forms/script/script_backend.hpp"
#include "forms/ui.hpp"
#include "toolkit_scene.hpp"

namespace timers_test {

using namespace forms;
using namespace toolkit_test;
using namespace std::chrono_literals;
using Clock = std::chrono::milliseconds;

using Timers = Fixture;

namespace {
long long ms(Instant t) { return std::chrono::duration_cast<Clock>(t).count(); }
}  // namespace

// A timer added to a form that is already loaded, directly or inside a frame, fires.
TEST_F(Timers, ATimerAddedToALoadedFormFires) {
  auto& frame = main.add<Frame>("Frame1", 40, 10, 20, 5);
  Timer* timers[] = {&main.add<Timer>("Timer1", 10), &frame.add<Timer>("Timer2", 15)};
  for (Timer* t : timers) {
    t->enabled = true;
    t->on_timer = [&, t] {
      log.push_back(t->name() + " " + std::to_string(ms(script.now())));
      t->enabled = false;
    };
  }
  script.wait(100ms);
  run_script(ui);
  EXPECT_EQ(log, (std::vector<std::string>{"Timer1 10", "Timer2 15"}));
}

// Timers follow their public fields, however code sets them: enabling arms a timer from that
// moment, a new interval starts the count again, disabling stops it; once the script has run
// out the clock moves on once, to the next due time, and the run ends.
TEST_F(Timers, TimersFollowTheirFieldsOnTheScriptClock) {
  auto& timer = main.add<Timer>("Timer1", 20);
  timer.enabled = true;
  std::vector<long long> fired;
  timer.on_timer = [&] { fired.push_back(ms(script.now())); };
  list->on_key_down = [&](int& code, int) {
    if (code == 'A') timer.interval = 30;
    if (code == 'B') timer.enabled = false;
    if (code == 'C') timer.enabled = true;
  };
  script.type("abc");  // at 50, 100 and 150 ms
  run_script(ui);
  EXPECT_EQ(fired, (std::vector<long long>{20, 40, 80, 180}));
}

// When the script runs out the clock moves once to the next due time, so a start-up timer
// still fires once, and a repeating timer does not keep the run going.
TEST(TimersAtTheEnd, ARunWithAnEmptyScriptFiresEachTimerOnce) {
  struct Case {
    int interval;
    bool opens_box;  // a start-up timer that disables itself and opens a message box
  };
  for (const Case& c : {Case{10, false}, Case{1, true}}) {
    Scene s;
    auto& timer = s.main.add<Timer>("Timer1", c.interval);
    s.ui.load(s.main);
    timer.enabled = true;
    int fired = 0;
    timer.on_timer = [&] {
      ++fired;
      if (!c.opens_box) return;
      timer.enabled = false;
      s.ui.message_box("No books");
    };
    run_script(s.ui);
    EXPECT_EQ(fired, 1) << c.interval;
  }
}

// A 1 ms timer whose handler takes 1.5 ms is always due: it fires once per pass, after the
// pending input, so a key still arrives when it is typed, and one do_events() fires it once.
TEST_F(Timers, ASlowTimerNeitherStarvesInputNorHoldsDoEvents) {
  auto& timer = main.add<Timer>("Timer1", 1);
  timer.enabled = true;
  int fired = 0;
  timer.on_timer = [&] {
    if (++fired > 1000) throw std::runtime_error("the timer starves the loop");
    script.pass_time(1500us);
  };
  std::vector<int> fired_at_key;
  list->on_key_down = [&](int& code, int) {
    fired_at_key.push_back(fired);
    if (code != 'D') return;
    int before = fired;
    ui.do_events();
    log.push_back("do_events fired " + std::to_string(fired - before));
  };
  script.key("d");  // arrives 50 ms on
  run_script(ui);
  ASSERT_EQ(fired_at_key.size(), 1u);
  EXPECT_LE(fired_at_key[0], 50 / 1.5 + 2);
  EXPECT_EQ(log, std::vector<std::string>{"do_events fired 1"});
}

}  // namespace timers_test
