// The mouse wheel: a notch goes to the control under the pointer (or the nearest container
// with a wheel handler), by the modal rules of presses; and input posted by code.
#include <gtest/gtest.h>

#include <algorithm>

#include "forms/script/script_backend.hpp"
#include "forms/ui.hpp"
#include "toolkit_scene.hpp"

namespace wheel_test {

using namespace forms;
using namespace toolkit_test;

using Wheel = Fixture;

// Without a handler a list moves its selection one entry per notch, and only that: no key
// events, no focus change. A handler replaces that; a notch over a control without either
// goes to its containers. The reader turns a notch over the page text into the page list's
// Down key with post_input, which is handled like typed input.
TEST_F(Wheel, ANotchGoesToTheControlUnderThePointer) {
  ui.tracing = true;
  for (const char* entry : {"a", "b", "c"}) other->add_item(entry);
  auto& frame = main.add<Frame>("Frame1", 40, 10, 30, 8);
  frame.add<Label>("Line1", 0, 0, 28);  // a line of page text, without a wheel handler
  std::vector<int> notches;
  frame.on_mouse_wheel = [&](int direction) {
    notches.push_back(direction);
    ui.post_input(KeyEvent{direction > 0 ? key::down : key::up, 0, 0});
  };
  script.wheel(21, 3, +1).wheel(21, 3, +1).wheel(21, 3, -1);  // over List2
  script.check([&](const Screen&) {
    EXPECT_EQ(other->list_index(), 0);
    EXPECT_EQ(ui.focused(), list);
    for (const auto& line : ui.trace) EXPECT_EQ(line.find(".Key"), std::string::npos) << line;
  });
  script.wheel(45, 11, +1).wheel(45, 11, +1);  // over the label inside the frame
  run_script(ui);
  EXPECT_EQ(notches, (std::vector<int>{1, 1}));
  EXPECT_EQ(list->list_index(), 1) << "the posted Down keys reached the focused list";
  EXPECT_NE(std::find(ui.trace.begin(), ui.trace.end(), "List1.KeyUp 40"), ui.trace.end());
}

// Like presses, a notch over a form under a modal form is dropped, and a hidden form never
// takes one: the visible form below it does.
TEST_F(Wheel, NotchesFollowTheModalRulesAndSkipHiddenForms) {
  Form hidden("Hidden", 0, 0, 40, 12);
  auto& hidden_list = hidden.add<ListBox>("HiddenList", 0, 0, 40, 12);
  hidden_list.add_item("x");
  ui.load(hidden);
  ui.show(hidden);
  ui.hide(hidden);
  Form dialog("Dialog", 40, 10, 30, 8);
  auto& dialog_list = dialog.add<ListBox>("DialogList", 0, 0, 30, 8);
  for (const char* entry : {"a", "b"}) dialog_list.add_item(entry);
  dialog_list.on_key_down = [&](int& code, int) {
    if (code == key::escape) ui.hide(dialog);
  };
  list->on_key_down = [&](int& code, int) {
    if (code == key::f2) ui.show_modal(dialog);
  };
  script.wheel(3, 3, +1);  // the main form's list, under the hidden form
  script.check([&](const Screen&) {
    EXPECT_EQ(list->list_index(), 0);
    EXPECT_EQ(hidden_list.list_index(), -1);
  });
  script.key("F2").wheel(3, 3, +1).wheel(45, 12, +1);
  script.check([&](const Screen&) {
    EXPECT_EQ(list->list_index(), 0) << "under the modal form";
    EXPECT_EQ(dialog_list.list_index(), 0);
  });
  script.key("Esc").wheel(3, 3, +1);
  script.check([&](const Screen&) { EXPECT_EQ(list->list_index(), 1); });
  run_script(ui);
}

}  // namespace wheel_test
