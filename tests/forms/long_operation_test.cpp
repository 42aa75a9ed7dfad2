// A long operation inside a handler (a scan calling do_events() once per page): menus are
// inert while it runs, everything else keeps working, and stop signals are noticed at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>

#include "forms/script/script_backend.hpp"
#include "forms/ui.hpp"
#include "os/signals.hpp"
#include "toolkit_scene.hpp"

namespace long_operation_test {

using namespace forms;
using namespace toolkit_test;
using forms::script::ScriptBackend;

namespace {

// The main form with a menu (Help on F1) and a stop button; S in the list scans `pages`
// pages, one do_events() each, until the stop button is clicked.
struct Scan : ::testing::Test, Scene {
  CommandButton* stop_button = &main.add<CommandButton>("Stop", 40, 10, 8, 1, "Stop");
  Label* progress = &main.add<Label>("Progress", 40, 15, 20);
  bool stop = false;
  int scanned = 0;
  int pages = 400;
  std::function<void(int page)> each_page;

  void SetUp() override {
    auto& menu = main.menu_bar().add_menu("men", "&Menu");
    menu.add("menhelp", "&Help", key::f1).attach([this] { log.push_back("help"); });
    stop_button->on_click = [this] { stop = true; };
    list->on_key_down = [this](int& code, int) {
      if (ui.long_operation_open()) log.push_back("list " + std::to_string(code));
      if (code == 'S') scan();
    };
  }

  void scan() {
    LongOperation op(ui);
    stop = false;
    scanned = 0;
    for (int page = 1; page <= pages && !stop; ++page) {
      progress->caption = "Page " + std::to_string(page);
      if (each_page) each_page(page);
      ui.do_events();
      ++scanned;
    }
  }
};

}  // namespace

// Menu shortcuts, Alt+letter, a press on the menu bar and a drop-down that was open when the
// scan began do nothing to the menu: the key or press goes where it would without a menu bar.
TEST_F(Scan, MenusAreInertWhileALongOperationIsOpen) {
  ui.tracing = true;
  struct Case {
    const char* name;
    std::function<void(ScriptBackend&)> busy_step;
    std::string reaches;
  };
  const Case cases[] = {
      {"F-key shortcut", [](ScriptBackend& s) { s.busy_key("F1"); }, "List1.KeyDown 112"},
      {"Alt+letter", [](ScriptBackend& s) { s.busy_key("Alt+M"); }, "List1.KeyDown 77"},
      {"press on the bar", [](ScriptBackend& s) { s.busy_click(1, 0); }, "Main.MouseDown 1"},
  };
  for (const Case& c : cases) {
    script.key("S");
    c.busy_step(script);
    script.check([&, c](const Screen&) {
      EXPECT_EQ(scanned, pages) << c.name;
      EXPECT_EQ(ui.open_menu(), -1) << c.name;
      EXPECT_NE(std::find(ui.trace.begin(), ui.trace.end(), c.reaches), ui.trace.end()) << c.name;
      EXPECT_TRUE(log.empty() || log.back() != "help") << c.name;
      ui.trace.clear();
    });
  }
  // A drop-down open when a timer starts the scan closes, and a key goes to the list.
  auto& timer = main.add<Timer>("Timer1", 80);  // due after the Alt+M below
  std::vector<int> menu_during_scan;
  timer.on_timer = [&] {
    timer.enabled = false;
    each_page = [&](int) { menu_during_scan.push_back(ui.open_menu()); };
    scan();
    each_page = nullptr;
  };
  list->on_key_press = [&](int& ch) {
    if (ch == '*') timer.enabled = true;
  };
  script.type("*").key("Alt+M");
  script.check([&](const Screen&) { EXPECT_EQ(ui.open_menu(), 0); });
  script.busy_key("Down");
  script.check([&](const Screen&) {
    EXPECT_NE(std::find(ui.trace.begin(), ui.trace.end(), "List1.KeyDown 40"), ui.trace.end());
    EXPECT_EQ(ui.open_menu(), -1);
  });
  script.key("F1");  // the menus work again
  run_script(ui);
  ASSERT_FALSE(menu_during_scan.empty());
  EXPECT_EQ(menu_during_scan.front(), -1);
  EXPECT_EQ(log.back(), "help");
  EXPECT_FALSE(ui.long_operation_open());
}

// Keys, the stop button by click, as the default button and as the cancel button, and a modal
// form shown from inside the scan all work while it runs.
TEST_F(Scan, ButtonsAndModalFormsKeepWorking) {
  stop_button->is_default = true;
  stop_button->is_cancel = true;
  const std::pair<const char*, std::function<void(ScriptBackend&)>> stops[] = {
      {"click", [](ScriptBackend& s) { s.busy_click(41, 11); }},  // the menu bar takes row 0
      {"Enter", [](ScriptBackend& s) { s.busy_key("Enter"); }},
      {"Esc", [](ScriptBackend& s) { s.busy_key("Esc"); }},
  };
  for (const auto& [name, step] : stops) {
    script.key("S");
    step(script);
    script.check([&, name = name](const Screen&) {
      EXPECT_TRUE(stop) << name;
      EXPECT_LT(scanned, pages) << name;
      ui.set_focus(*list);  // a click gave the button the focus
    });
  }
  std::vector<int> answers;
  script.check([&](const Screen&) {
    each_page = [&](int page) {
      if (page == 5) answers.push_back(ui.message_box("Found", box::ok_cancel));
    };
  });
  script.key("S").key("Esc");  // the Esc is for the box, not the scan
  run_script(ui);
  EXPECT_EQ(answers, std::vector<int>{box::cancel});
  EXPECT_EQ(scanned, pages);
}

// Scopes nest; every do_events() notices a stop signal at once.
TEST_F(Scan, ScopesNestAndDoEventsNoticesAStopSignal) {
  {
    LongOperation outer(ui);
    {
      LongOperation inner(ui);
      EXPECT_TRUE(ui.long_operation_open());
    }
    EXPECT_TRUE(ui.long_operation_open());
  }
  EXPECT_FALSE(ui.long_operation_open());
  os::note_stop_signal(SIGTERM);
  EXPECT_THROW(ui.do_events(), os::Interrupted);
  os::clear_stop_signal();
  EXPECT_NO_THROW(ui.do_events());
}

}  // namespace long_operation_test
