// Modal scopes: what a form shown under a modal form may do, and the results show_modal gives.
#include <gtest/gtest.h>

#include "forms/script/script_backend.hpp"
#include "forms/ui.hpp"
#include "toolkit_scene.hpp"

namespace modal_test {

using namespace forms;
using namespace toolkit_test;

using ModalScopes = Fixture;

// A form merely shown from inside a modal dialog goes under the dialog: the dialog keeps the
// focus and its keys, a click on the other form is dropped, and that form takes the focus (as
// its show() would have) once the dialog has closed.
TEST_F(ModalScopes, AFormShownInsideAModalFormWaitsUnderItUntilItCloses) {
  Form dialog("Dialog", 10, 5, 40, 10);
  dialog.border_style = BorderStyle::single;
  auto& text = dialog.add<TextBox>("Text1", 1, 1, 20);
  Form side("Side", 4, 3, 30, 6);  // overlaps the dialog's top-left corner
  auto& side_list = side.add<ListBox>("SideList", 0, 0, 5, 3);
  side_list.add_item("apple");
  side_list.add_item("berry");
  text.on_key_press = [&](int& ch) {
    if (ch == '!') {
      ui.show(side);
      ch = 0;
    }
    if (ch == 13) ui.hide(dialog);
  };
  list->on_key_down = [&](int& code, int) {
    if (code == key::f2) ui.show_modal(dialog);
  };
  script.key("F2").type("!ab");
  script.check([&](const Screen& s) {
    EXPECT_TRUE(side.visible);
    EXPECT_EQ(ui.focused(), &text);
    EXPECT_EQ(text.text, "ab");
    EXPECT_EQ(side_list.list_index(), -1);
    EXPECT_EQ(s.get(10, 5).ch, glyph::top_left) << "the dialog stays on top\n" << s.dump_utf8();
  });
  script.click(5, 4);  // the side list, where the dialog does not cover it
  script.check([&](const Screen&) {
    EXPECT_EQ(side_list.list_index(), -1);
    EXPECT_EQ(ui.focused(), &text);
  });
  script.key("Enter");
  script.check([&](const Screen&) { EXPECT_EQ(ui.focused(), &side_list); });
  script.click(5, 4);
  script.check([&](const Screen&) { EXPECT_EQ(side_list.list_index(), 1); });
  run_script(ui);
}

// show_modal gives what end_modal was told, 0 for a form hidden another way; nested modal
// forms each give their own.
TEST_F(ModalScopes, ShowModalGivesTheResultOfEndModal) {
  Form dialog("Dialog", 10, 5, 40, 10);
  auto& text = dialog.add<TextBox>("Text1", 1, 1, 20);
  Form inner("Inner", 20, 8, 30, 6);
  auto& inner_text = inner.add<TextBox>("Text2", 1, 1, 20);
  std::vector<int> results;
  text.on_key_press = [&](int& ch) {
    if (ch == 'e') ui.end_modal(dialog, 7);
    if (ch == 'h') ui.hide(dialog);
    if (ch == 'n') results.push_back(ui.show_modal(inner));
  };
  inner_text.on_key_press = [&](int& ch) {
    if (ch == 'e') ui.end_modal(inner, 3);
  };
  list->on_key_down = [&](int& code, int) {
    if (code == key::f2) results.push_back(ui.show_modal(dialog));
  };
  script.key("F2").type("e");
  script.key("F2").type("h");
  script.key("F2").type("nee");
  run_script(ui);
  EXPECT_EQ(results, (std::vector<int>{7, 0, 3, 7}));
  EXPECT_EQ(ui.focused(), list);
  EXPECT_FALSE(ui.is_modal_open());
}

// A click queued for a message box's button after the box has closed (and its form is gone)
// is dropped with the box.
TEST_F(ModalScopes, AClickQueuedForAClosedBoxIsDropped) {
  std::vector<int> answers;
  list->on_key_down = [&](int& code, int) {
    if (code == key::f2) answers.push_back(ui.message_box("Sure?", box::ok_cancel));
  };
  script.key("F2");
  script.check([&](const Screen&) {
    Control* ok = ui.focused();
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->name(), "ButtonOK");
    ui.post_click(*ok);
    ui.post_click(*ok);
  });
  script.key("Down");  // read while the check's clicks wait; the box ignores it
  run_script(ui);
  EXPECT_EQ(answers, std::vector<int>{box::ok});
  EXPECT_FALSE(ui.is_modal_open());
}

}  // namespace modal_test
