// The scripted back end for long operations: busy steps that arrive on a clock which moves on
// while a scan polls, progress drawn meanwhile, and the steps of the script language.
#include <gtest/gtest.h>

#include <sstream>

#include "forms/script/script_backend.hpp"
#include "forms/script/script_language.hpp"
#include "forms/ui.hpp"
#include "toolkit_scene.hpp"

namespace script_backend_test {

using namespace forms;
using namespace toolkit_test;
using forms::script::ScriptBackend;
using namespace std::chrono_literals;

using ScriptedScan = Fixture;

// Each poll moves the script's clock on by poll_step, so do_events() redraws now and then (a
// check meant for the scan sees the progress drawn), and a busy click arrives once its delay
// has passed on that clock; a plain key waits for the program to wait for input.
TEST_F(ScriptedScan, BusyStepsArriveWhileTheScanRunsOnTheScriptClock) {
  auto& stop_button = main.add<CommandButton>("Stop", 40, 10, 8, 1, "Stop");
  auto& progress = main.add<Label>("Progress", 40, 15, 20);
  bool stop = false;
  int scanned = 0;
  stop_button.on_click = [&] { stop = true; };
  stop_button.tab_stop = false;  // a press leaves the focus in the list
  std::vector<long> presents_in_scan;
  list->on_key_down = [&](int& code, int) {
    log.push_back("key " + std::to_string(code) + " after " + std::to_string(scanned));
    if (code != 'S') return;
    LongOperation op(ui);
    long presents = script.presents();
    stop = false;
    scanned = 0;
    for (int page = 1; page <= 1000 && !stop; ++page) {
      progress.caption = "Page " + std::to_string(page);
      ui.do_events();
      ++scanned;
    }
    presents_in_scan.push_back(script.presents() - presents);
  };
  std::string seen;
  script.key("S").wait(40ms);  // the key arrives at 50 ms; the scan polls from page 2 on
  script.check([&](const Screen& s) { seen = s.row_utf8(15).substr(40, 9); });
  script.busy_click(41, 10);  // press and release 50 ms apart, as any two steps
  script.key("S").key("X");   // this scan runs to its end: X waits for it
  run_script(ui);
  // Redraws at pages 1, 31, 61, ...; the check runs at page 42, the press arrives at page 92
  // and the release at page 142.
  EXPECT_EQ(seen, "Page 31  ");
  EXPECT_EQ(presents_in_scan.at(0), 5);
  EXPECT_EQ(log, (std::vector<std::string>{"key 83 after 0", "key 83 after 142", "key 88 after 1000"}));
}

// The script language's busy mouse steps and wheel notches, and what it refuses.
TEST(ScriptLanguage, BusyMouseStepsAndWheelNotches) {
  using Kind = MouseEvent::Kind;
  const std::pair<const char*, std::vector<MouseEvent>> cases[] = {
      {"busy click 41 10", {{Kind::press, 1, 0, 41, 10}, {Kind::release, 1, 0, 41, 10}}},
      {"busy press 1 2 right", {{Kind::press, 2, 0, 1, 2}}},
      {"busy release 3 4", {{Kind::release, 1, 0, 3, 4}}},
      {"wheel 5 6 down", {{Kind::wheel, 1, 0, 5, 6}}},
      {"wheel 5 6 up", {{Kind::wheel, -1, 0, 5, 6}}},
  };
  for (const auto& [line, events] : cases) {
    ScriptBackend script;
    std::istringstream in(line);
    std::ostringstream out;
    forms::script::load_script(script, in, out);
    std::vector<MouseEvent> got;
    while (script.remaining() > 0) {
      auto e = script.wait_input(std::nullopt);
      if (e && std::holds_alternative<MouseEvent>(*e)) got.push_back(std::get<MouseEvent>(*e));
    }
    EXPECT_EQ(got, events) << line;
  }
  for (const char* bad : {"busy click 41", "busy jump 1 2", "wheel 1 2 sideways", "busy"}) {
    ScriptBackend script;
    std::istringstream in(bad);
    std::ostringstream out;
    EXPECT_THROW(forms::script::load_script(script, in, out), forms::script::ScriptError) << bad;
  }
}

}  // namespace script_backend_test
