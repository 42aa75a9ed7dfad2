// The toolkit driven through the scripted back end: focus order, modal forms and message boxes,
// menus, default and cancel buttons, list box movement and timers.
#include <gtest/gtest.h>

#include "forms/script/script_backend.hpp"
#include "forms/ui.hpp"
#include "toolkit_scene.hpp"

namespace toolkit_test {

using namespace forms;
using namespace toolkit_test;
using forms::script::ScriptBackend;

// A focus change asked for inside a handler takes effect in two steps. Later input goes to List2
// at once, so it gets the key up of the very key List1 saw go down. The lost and got handlers wait
// until the handler has returned, and run after that key up.
TEST_F(Fixture, CodeRequestedFocusEventsRunAfterTheHandlerInOrder) {
  list->on_key_down = [&](int& code, int) {
    // The script sends a small "t", but key down reports the key's code, which is that of the
    // capital letter.
    if (code != 'T') return;
    ui.set_focus(*other);
    log.push_back("handler done");
  };
  list->on_lost_focus = [&] { log.push_back("List1 lost"); };
  other->on_got_focus = [&] { log.push_back("List2 got"); };
  other->on_key_up = [&](int&, int) { log.push_back("List2 key up"); };
  script.key("t");
  run_script(ui);
  EXPECT_EQ(log, (std::vector<std::string>{"handler done", "List2 key up", "List1 lost", "List2 got"}));
  EXPECT_EQ(ui.focused(), other);
}

// The cases form one sequence, each starting from the selection the one before it left, so their
// order matters. The list holds "01" to "12" at indexes 0 to 11 and starts with nothing selected,
// at -1.
TEST_F(Fixture, ListBoxMovesAfterKeyDownAndDigitsSelect) {
  std::vector<int> seen;
  list->on_key_down = [&](int&, int) { seen.push_back(list->list_index()); };
  struct Case {
    const char* key;
    int after;
  };
  // A digit looks for the next entry starting with it, beyond the selection and round the end:
  // from 0 the first "1" finds "10" at 9, the second "11" at 10, and "0" wraps to "01" at 0. PgUp
  // at the top stays there.
  const Case cases[] = {{"Down", 0}, {"Down", 1}, {"PgDn", 5}, {"End", 11}, {"Up", 10},
                        {"Home", 0}, {"PgUp", 0}, {"1", 9},    {"1", 10},   {"0", 0}};
  for (const Case& c : cases) {
    script.key(c.key);
    // The check runs later, inside run_script, when the loop variable is gone, so c is captured by
    // copy.
    script.check([&, c](const Screen&) { EXPECT_EQ(list->list_index(), c.after) << c.key; });
  }
  run_script(ui);
  // This has to stop the test on failure, since the lines below index into seen.
  ASSERT_EQ(seen.size(), std::size(cases));
  EXPECT_EQ(seen[0], -1);  // the handler sees the selection before the list moves it
  EXPECT_EQ(seen[1], 0);
}

TEST_F(Fixture, MessageBoxInModalFormReturnsResultsAndRestoresFocus) {
  Form dialog("Dialog", 10, 5, 40, 10);
  auto& button = dialog.add<CommandButton>("Ask", 2, 2, 10, 3, "Ask");
  std::vector<int> answers;
  // Each message_box call returns only when its box is answered, so the second box opens after the
  // first has closed. Hiding the dialog then lets the show_modal call in the list's key handler
  // return.
  button.on_click = [&] {
    answers.push_back(ui.message_box("First line\rSecond line", box::ok_cancel, "Title"));
    answers.push_back(ui.message_box("Again", box::abort_retry_ignore));
    ui.hide(dialog);
  };
  list->on_key_down = [&](int& code, int) {
    if (code == key::f2) ui.show_modal(dialog);
  };
  script.key("F2");
  // The dialog names no active control, so the focus goes to its only button.
  script.check([&](const Screen& s) { EXPECT_EQ(ui.focused(), &button) << s.dump_utf8(); });
  script.key("Enter");  // clicks Ask
  script.check([&](const Screen& s) {
    EXPECT_NE(s.dump_utf8().find("Second line"), std::string::npos);
    EXPECT_NE(s.dump_utf8().find("Title"), std::string::npos);
  });
  script.key("Esc");  // Cancel
  script.key("r");    // Retry by its letter
  // With the dialog hidden, the focus is back on the list that had it when F2 was pressed.
  script.check([&](const Screen&) { EXPECT_EQ(ui.focused(), list); });
  run_script(ui);
  EXPECT_EQ(answers, (std::vector<int>{box::cancel, box::retry}));
}

TEST_F(Fixture, MenuByAltLetterAndByShortcut) {
  auto& menu = main.menu_bar().add_menu("men", "&Menu");
  auto& help = menu.add("menhelp", "&Help", key::f1);
  menu.add("s1", "-");
  auto& quit = menu.add("menexit", "&Quit");
  auto& hidden = menu.add("hidden", "&Secret", key::f5);
  hidden.visible = false;
  help.attach([&] { log.push_back("help"); });
  quit.attach([&] { log.push_back("quit"); });
  hidden.attach([&] { log.push_back("secret"); });
  // The list logs each key down it receives, so the expected log also shows that F1, Alt+M, Down
  // and Enter were used up by the menu and never reached it.
  list->on_key_down = [&](int& code, int) { log.push_back("list " + std::to_string(code)); };
  script.key("F1");
  script.key("Alt+M");
  script.check([&](const Screen& s) {
    EXPECT_EQ(ui.open_menu(), 0);
    EXPECT_NE(s.row_utf8(2).find("Help"), std::string::npos);
    EXPECT_NE(s.row_utf8(2).find("F1"), std::string::npos);
  });
  script.keys({"Down", "Enter"});  // skips the separator to Quit
  script.key("F5");                // hidden item: the list sees the key
  run_script(ui);
  EXPECT_EQ(log, (std::vector<std::string>{"help", "quit", "list 116"}));
}

// In an open menu a letter or a digit picks the item whose access character it is: the comment
// sets "&1 - Comment" ... and the information files "&12Notes" open by their digit. Items that
// share one (12NOTES.UXT and 1INTRO.UXT both give "1") take the selection in turn, Enter picks.
TEST(MenuAccessKeys, LettersAndDigitsPickTheirItems) {
  struct Case {
    std::vector<std::string> keys;  // after the menu has opened
    // Empty means that nothing was picked and also that the key did not fall through to the list,
    // whose handler writes to the same log.
    std::vector<std::string> picked;
  };
  const Case cases[] = {
      {{"2"}, {"comment 2"}},
      {{"c"}, {"comment C"}},
      {{"7"}, {}},  // a hidden item
      {{"9"}, {}},  // a disabled one
      {{"Right", "2"}, {}},  // no item of the information menu has it
      {{"Right", "i"}, {"Index"}},
      {{"Right", "1", "Enter"}, {"12Notes"}},
      {{"Right", "1", "1", "Enter"}, {"1Intro"}},
      {{"Right", "1", "1", "1", "Enter"}, {"12Notes"}},
      {{"Right", "3"}, {"3Maps"}},
  };
  for (const Case& c : cases) {
    std::string keys;
    for (const std::string& k : c.keys) keys += k + " ";
    SCOPED_TRACE(keys);
    // Each case gets its own scene, so neither menus nor log entries carry over.
    Scene scene;
    std::vector<std::string>& log = scene.log;
    auto& comments = scene.main.menu_bar().add_menu("mencoment", "&Cmnts");
    const char* captions[] = {"&C - Comment", "&1 - Comment", "&2 - Comment", "&7 - Comment",
                              "&9 - Comment"};
    for (int i = 0; i < 5; ++i) {
      // Character 1 of a caption is the one after the ampersand, so "&2 - Comment" logs "comment
      // 2".
      std::string shown = std::string("comment ") + captions[i][1];
      comments.add("mentarray", captions[i], 0, i).attach([&log, shown] { log.push_back(shown); });
    }
    // The five items share one name and are told apart by index: 3 is "&7" and 4 is "&9", the two
    // the cases expect not to answer.
    comments.find("mentarray", 3)->visible = false;
    comments.find("mentarray", 4)->enabled = false;
    auto& info = scene.main.menu_bar().add_menu("infofiles", "&Information");
    // "1" belongs to two items, so it only moves the selection: first to 12Notes, then to 1Intro,
    // then back to 12Notes. "3" and "i" belong to one item each and pick it without Enter.
    for (const char* name : {"&Index", "&12Notes", "&1Intro", "&3Maps"}) {
      std::string shown = std::string(name).substr(1);
      info.add("mnufilearray", name).attach([&log, shown] { log.push_back(shown); });
    }
    scene.list->on_key_down = [&log](int& code, int) { log.push_back("list " + std::to_string(code)); };
    scene.script.key("Alt+C");
    for (const std::string& k : c.keys) scene.script.key(k);
    run_script(scene.ui);
    EXPECT_EQ(log, c.picked);
  }
}

// A text box holding a selected text: a typed character replaces it, the editing keys keep the
// text and work on it as if nothing were selected, and other control keys leave it selected.
// The selected characters show in the selected colours of the display settings.
TEST(TextBoxSelection, TypingReplacesItAndEditingKeysKeepIt) {
  struct Case {
    std::vector<std::string> keys;
    std::string text;
    bool still_selected;
  };
  const Case cases[] = {
      {{"t", "h", "e"}, "the", false},
      {{"Space"}, " ", false},
      {{"Home", "x"}, "xmarker", false},
      {{"End", "x"}, "markerx", false},
      {{"Left", "x"}, "markexr", false},
      {{"Right", "x"}, "markerx", false},
      {{"Backspace"}, "marke", false},
      {{"Backspace", "x"}, "markex", false},
      {{"Del"}, "marker", false},
      {{"Del", "x"}, "markerx", false},
      {{"Home", "Del"}, "arker", false},
      {{"Ctrl+A"}, "marker", true},
      {{"Up"}, "marker", true},
      {{"Ctrl+A", "x"}, "x", false},
  };
  for (const Case& c : cases) {
    std::string keys;
    for (const std::string& k : c.keys) keys += k + " ";
    SCOPED_TRACE(keys);
    Scene scene;
    // Both selected colours differ from the box's own 0 on 7, so a mix-up of either one shows.
    scene.ui.display_settings[display::selected_fore] = 14;
    scene.ui.display_settings[display::selected_back] = 4;
    Form dialog("Dialog", 10, 5, 40, 10);
    auto& text = dialog.add<TextBox>("Text1", 1, 1, 20);
    text.fore_colour = 0;
    text.back_colour = 7;
    text.set_text("marker");
    // The caret is at the end of the selected text: Backspace gives "marke", Del finds nothing to
    // remove, and Left then "x" gives "markexr".
    text.select_all();
    dialog.active_control = &text;
    scene.ui.show(dialog);
    auto colours = [](const Screen& s, int col) {
      Cell cell = s.get(col, 6);
      return std::pair<int, int>(cell.fore, cell.back);
    };
    scene.script.check([&](const Screen& s) {
      // The box at 1,1 in a form at 10,5 starts at column 11, row 6. The six letters fill columns
      // 11 to 16, and 17 is the first cell past the selection.
      EXPECT_EQ(s.row_utf8(6).substr(11, 8), "marker  ");
      for (int col = 11; col < 17; ++col) EXPECT_EQ(colours(s, col), std::make_pair(14, 4)) << col;
      EXPECT_EQ(colours(s, 17), std::make_pair(0, 7));
    });
    for (const std::string& k : c.keys) scene.script.key(k);
    scene.script.check([&](const Screen& s) {
      EXPECT_EQ(text.text, c.text);
      EXPECT_EQ(text.selection_length() > 0, c.still_selected);
      std::pair<int, int> expected = c.still_selected ? std::make_pair(14, 4) : std::make_pair(0, 7);
      EXPECT_EQ(colours(s, 11), expected);
    });
    run_script(scene.ui);
  }
}

// The text box keeps the focus throughout: Enter clicks the default button and Esc the cancel
// button from there. Neither handler hides the dialog, so it is still up for the Esc.
TEST_F(Fixture, DefaultAndCancelButtons) {
  Form dialog("Dialog", 10, 5, 40, 10);
  auto& text = dialog.add<TextBox>("Text1", 1, 1, 20);
  auto& ok = dialog.add<CommandButton>("OK", 1, 3, 8, 1, "OK");
  auto& cancel = dialog.add<CommandButton>("Cancel", 12, 3, 8, 1, "Cancel");
  ok.is_default = true;
  cancel.is_cancel = true;
  ok.on_click = [&] { log.push_back("ok " + text.text); };
  cancel.on_click = [&] { log.push_back("cancel"); };
  dialog.active_control = &text;
  ui.show(dialog);
  script.type("abc").key("Enter").key("Esc");
  run_script(ui);
  EXPECT_EQ(log, (std::vector<std::string>{"ok abc", "cancel"}));
}

// The form is unloaded and loaded again after the timer is enabled, and the timer must still fire
// then. Disabling it in its own handler must stop it at once, or the two waits could raise the
// count above 1.
TEST_F(Fixture, TimerFiresOnceWhenItDisablesItself) {
  auto& timer = main.add<Timer>("Timer1", 1);
  ui.load(main);
  int fired = 0;
  timer.on_timer = [&] {
    ++fired;
    timer.enabled = false;
  };
  timer.enabled = true;
  ui.unload(main);
  ui.load(main);
  ui.show(main);
  script.wait(std::chrono::milliseconds(100)).key("Down").wait(std::chrono::milliseconds(100));
  run_script(ui);
  EXPECT_EQ(fired, 1);
}

// The request for List2 is neither refused nor carried out at once. The text box keeps the focus
// and receives the rest of the typing, and when the dialog closes the focus goes to List2 instead
// of back to List1, which opened it.
TEST_F(Fixture, FocusAskedForUnderAModalFormWaitsUntilItCloses) {
  Form dialog("Dialog", 10, 5, 40, 10);
  auto& text = dialog.add<TextBox>("Text1", 1, 1, 20);
  text.on_key_press = [&](int& ch) {
    // The handler leaves ch unchanged, so the "x" is still entered in the text box.
    if (ch == 'x') ui.set_focus(*other);  // a control of the form underneath
    // 13 is the character code of Enter.
    if (ch == 13) ui.hide(dialog);
  };
  list->on_key_down = [&](int& code, int) {
    if (code == key::f2) ui.show_modal(dialog);
  };
  script.key("F2").type("xab");
  script.check([&](const Screen&) {
    EXPECT_EQ(ui.focused(), &text);
    EXPECT_EQ(text.text, "xab");
  });
  script.key("Enter");
  script.check([&](const Screen&) { EXPECT_EQ(ui.focused(), other); });
  run_script(ui);
}

TEST_F(Fixture, InputBoxGivesTheTextOrNothingWhenCancelled) {
  std::vector<std::string> answers;
  list->on_key_down = [&](int& code, int) {
    if (code == key::f3) answers.push_back(ui.input_box("Enter Left Offset", "Lprint", "10"));
  };
  script.key("F3");
  script.check([&](const Screen& s) {
    std::string all = s.dump_utf8();
    EXPECT_NE(all.find("Enter Left Offset"), std::string::npos);
    EXPECT_NE(all.find("Lprint"), std::string::npos);
    EXPECT_NE(all.find("10"), std::string::npos);
  });
  // The box opens with "10" in it and the caret behind it, so two Backspaces empty it before the
  // new text is typed.
  script.keys({"Backspace", "Backspace"}).type("7.6").key("Enter");
  // F3 works a second time only because the list has the focus again after the first box. Esc
  // gives an empty answer, not the "10" offered.
  script.keys({"F3", "Esc"});
  run_script(ui);
  EXPECT_EQ(answers, (std::vector<std::string>{"7.6", ""}));
  EXPECT_EQ(ui.focused(), list);
}

}  // namespace toolkit_test
