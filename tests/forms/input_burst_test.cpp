// Bursts of input: keys that wait all at once are handled before the screen is shown, and the
// screen is shown once after them; a check reached inside a burst sees the screen as shown, and a
// burst that lasts is shown every burst_redraw_interval with its timers firing meanwhile.
#include <gtest/gtest.h>

#include <chrono>

#include "forms/script/script_backend.hpp"
#include "forms/ui.hpp"
#include "toolkit_scene.hpp"

namespace input_burst_test {

using namespace forms;
using namespace toolkit_test;
using std::chrono::milliseconds;

namespace {

struct InputBurst : Fixture {
  InputBurst() {
    for (int i = 13; i <= 40; ++i) list->add_item(std::to_string(i));
    script.step_delay = milliseconds(0);  // every step arrives at once
  }
  // The list's selected entry (drawn reversed) as a screen shows it: its rows are 2..6.
  std::string shown_selection(const Screen& s) const {
    for (int row = 2; row <= 6; ++row)
      if (s.get(2, row).back == list->fore_colour) return s.row_utf8(row).substr(3, 2);
    return {};
  }
};

}  // namespace

TEST_F(InputBurst, ShownOnceAfterTheLastKeyWithEveryKeyHandled) {
  int downs = 0;
  list->on_key_down = [&](int& code, int) { downs += code == key::down; };
  for (int i = 0; i < 30; ++i) script.key("Down");
  run_script(ui);
  EXPECT_EQ(downs, 30);
  EXPECT_EQ(list->list_index(), 29);
  EXPECT_EQ(script.presents(), 1);
  EXPECT_EQ(shown_selection(script.screen()), "30");
}

// A check stands between the keys before and after it: the screen is shown for it.
TEST_F(InputBurst, ACheckInsideTheBurstSeesTheScreenShown) {
  std::string seen;
  script.keys({"Down", "Down", "Down"});
  script.check([&](const Screen& s) { seen = shown_selection(s); });
  script.keys({"Down", "Down"});
  run_script(ui);
  EXPECT_EQ(seen, "03");
  EXPECT_EQ(script.presents(), 2);
  EXPECT_EQ(shown_selection(script.screen()), "05");
}

// Keys whose handler takes 20 ms each, with a 30 ms timer: 20 of them last 400 ms, so the screen
// is shown every 50 ms or so while they last, and the timer fires in between (once every second
// key, when the time it is due has passed).
TEST_F(InputBurst, ALongBurstIsShownNowAndThenAndItsTimersFire) {
  auto& timer = main.add<Timer>("Timer1", 30);
  int fired = 0;
  timer.on_timer = [&] { ++fired; };
  timer.enabled = true;
  list->on_key_down = [&](int&, int) { script.pass_time(milliseconds(20)); };
  for (int i = 0; i < 20; ++i) script.key("Down");
  run_script(ui);
  EXPECT_EQ(list->list_index(), 19);
  EXPECT_GE(script.presents(), 400 / 60);
  EXPECT_LE(script.presents(), 400 / 50 + 2);
  EXPECT_GE(fired, 20 / 2);
}

}  // namespace input_burst_test
