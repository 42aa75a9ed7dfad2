// The order of events: which control a key's KeyPress and KeyUp reach, clicks by mouse and by
// key taking one queued path, and the focus handed on when its control goes away.
#include <gtest/gtest.h>

#include <functional>

#include "forms/script/script_backend.hpp"
#include "forms/ui.hpp"
#include "toolkit_scene.hpp"

namespace event_order_test {

using namespace forms;
using namespace toolkit_test;
using forms::script::ScriptBackend;

using EventOrder = Fixture;

// KeyPress goes to the control that had the KeyDown, even when its handler moved the focus: a
// button of the search's result bar keeps its letter keys. KeyUp goes to the control that has
// the focus when the key is released (at once here: terminals report no release), as in the
// window system the toolkit models: Enter in the chapter list opens the chapter and focuses the
// page list, and the release must reach the page list.
TEST_F(EventOrder, KeyPressGoesWhereKeyDownWentAndKeyUpToTheFocus) {
  other->add_item("apple");
  ui.tracing = true;
  list->on_key_down = [&](int& code, int) {
    if (code == 'A') ui.set_focus(*other);
  };
  script.type("a");
  run_script(ui);
  std::vector<std::string> key_events;
  for (const auto& line : ui.trace)
    if (line.find(".Key") != std::string::npos) key_events.push_back(line);
  EXPECT_EQ(key_events, (std::vector<std::string>{"List1.KeyDown 65", "List1.KeyPress 97",
                                                  "List2.KeyUp 65"}));
  EXPECT_EQ(other->list_index(), -1) << "the character must not select in the new focus";
  EXPECT_EQ(ui.focused(), other);
}

// A click by the mouse and a key that clicks a button reach its Click the same way: queued
// behind the work queued before it, and dropped when the button is no longer usable by then.
TEST(EventOrderClicks, ClicksAreQueuedAndDroppedWhenTheButtonIsGoneByThen) {
  struct Way {
    const char* name;
    std::function<void(ScriptBackend&)> steps;
    bool focus_button;
  };
  const Way ways[] = {
      {"mouse click", [](ScriptBackend& s) { s.click(31, 10); }, false},
      {"Enter on the button", [](ScriptBackend& s) { s.key("Enter"); }, true},
      {"Space on the button", [](ScriptBackend& s) { s.key("Space"); }, true},
      {"default button", [](ScriptBackend& s) { s.key("Enter"); }, false},
      {"cancel button", [](ScriptBackend& s) { s.key("Esc"); }, false},
  };
  for (const Way& way : ways) {
    for (bool disable_first : {false, true}) {
      ScriptBackend script;
      Ui ui(script);
      Form form("Form1", 0, 0, 80, 25);
      auto& text = form.add<TextBox>("Text1", 2, 2, 20);
      auto& button = form.add<CommandButton>("Button1", 30, 10, 8, 1, "Go");
      button.is_default = true;
      button.is_cancel = true;
      int clicks = 0;
      button.on_click = [&] { ++clicks; };
      auto queue_disable = [&] {
        if (disable_first) ui.post([&] { button.enabled = false; });
      };
      text.on_key_down = [&](int&, int) { queue_disable(); };
      button.on_key_down = [&](int&, int) { queue_disable(); };
      button.on_mouse_up = [&](int, int, int, int) { queue_disable(); };
      form.active_control = way.focus_button ? static_cast<Control*>(&button) : &text;
      ui.load(form);
      ui.show(form);
      way.steps(script);
      run_script(ui);
      EXPECT_EQ(clicks, disable_first ? 0 : 1) << way.name << (disable_first ? ", disabled first" : "");
    }
  }
}

// A control hidden or disabled while it has the focus hands it on as soon as the handler that
// did it returns, whatever kind of handler that was, so the GotFocus of the control that takes
// over runs (and its drawing shows) before the program waits for the next key.
TEST(EventOrderFocus, FocusLeavesAHiddenControlWhenTheHandlerReturns) {
  enum class Where { key_handler, posted_action, timer, focus_event };
  const std::pair<Where, const char*> cases[] = {{Where::key_handler, "key handler"},
                                                 {Where::posted_action, "posted action"},
                                                 {Where::timer, "timer"},
                                                 {Where::focus_event, "focus event"}};
  for (const auto& [where_case, name] : cases) {
    const Where where = where_case;  // a lambda captures a variable, not a binding
    Scene s;
    auto& status = s.main.add<Label>("Status", 40, 20, 20);
    auto& timer = s.main.add<Timer>("Timer1", 10);
    s.other->on_got_focus = [&] {
      s.log.push_back("List2 got");
      status.caption = "List2 here";
    };
    auto hide_list = [&] { s.list->visible = false; };
    s.list->on_key_down = [&](int& code, int) {
      if (code != 'H') return;
      if (where == Where::key_handler) hide_list();
      if (where == Where::posted_action) s.ui.post(hide_list);
      if (where == Where::timer) timer.enabled = true;
      if (where == Where::focus_event) {  // away and back: the list hides itself on getting it
        s.ui.set_focus(*s.other);
        s.ui.set_focus(*s.list);
      }
    };
    timer.on_timer = [&] {
      timer.enabled = false;
      hide_list();
    };
    s.list->on_got_focus = [&] {
      if (where == Where::focus_event && !s.log.empty()) hide_list();
    };
    s.other->on_lost_focus = [&] { s.log.push_back("List2 lost"); };
    s.script.key("h").wait(std::chrono::milliseconds(20));
    s.script.check([&, name = name](const Screen& screen) {
      EXPECT_EQ(s.ui.focused(), s.other) << name;
      EXPECT_EQ(s.log.empty() ? "" : s.log.back(), "List2 got") << name;
      EXPECT_NE(screen.row_utf8(20).find("List2 here"), std::string::npos) << name;
    });
    run_script(s.ui);
  }
}

}  // namespace event_order_test
