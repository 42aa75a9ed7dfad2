/*
 * Builds the search dialog, the result bar and the stop window, each wholly in its constructor,
 * with positions and sizes in character cells. The controls are created through add and kept by
 * pointer in named members, which the search code later uses to attach handlers and read choices.
 * No behaviour is attached here beyond tab order, the starting focus and the default and cancel
 * buttons.
 */
#include "search/search_windows.hpp"

#include <string>

namespace search {
namespace {

// Every control of the search windows is black on grey.
template <class T>
T& black_on_grey(T& control) {
  // Returns the same control with its own type, so the call can wrap add and the result still fits
  // the typed member pointer.
  control.fore_colour = 0;
  control.back_colour = 7;
  return control;
}

}  // namespace

Form9::Form9() : forms::Form("Form9", 4, 7, 72, 11) {
  caption = "Search";
  border_style = forms::BorderStyle::single;
  back_colour = 7;
  fore_colour = 0;
  Label1 = &black_on_grey(add<forms::Label>("Label1", 0, 0, 71, 1));
  Label1->caption = "     Enter EXACT Text / NO WILD CARDS * ";
  Label2 = &black_on_grey(add<forms::Label>("Label2", 0, 1, 71, 1));
  // The rule is cut to 71 characters, the width of the label.
  Label2->caption = std::string(75, static_cast<char>(196)).substr(0, 71);
  Frame1 = &black_on_grey(add<forms::Frame>("Frame1", 1, 2, 18, 4));
  Frame1->caption = "Search Mode";
  // The final true marks the option chosen at the start; each of the three frames has one such
  // option.
  Option1 = &black_on_grey(Frame1->add<forms::OptionButton>("Option1", 0, 0, 12, 1, "Normal", true));
  Option2 = &black_on_grey(Frame1->add<forms::OptionButton>("Option2", 0, 1, 13, 1, "Auto Mark"));
  Frame2 = &black_on_grey(add<forms::Frame>("Frame2", 21, 2, 23, 4));
  Frame2->caption = "Search Book From";
  Option3 = &black_on_grey(Frame2->add<forms::OptionButton>("Option3", 0, 0, 15, 1, "Beginning", true));
  Option4 = &black_on_grey(Frame2->add<forms::OptionButton>("Option4", 0, 1, 21, 1, "Current Location"));
  Frame3 = &black_on_grey(add<forms::Frame>("Frame3", 46, 2, 23, 4));
  Frame3->caption = "Search Which Books";
  // Option6 sits above Option5, yet Option5 comes first in the tab order below.
  Option6 = &black_on_grey(Frame3->add<forms::OptionButton>("Option6", 0, 0, 21, 1, "Current Book Only", true));
  Option5 = &black_on_grey(Frame3->add<forms::OptionButton>("Option5", 0, 1, 21, 1, "All Books"));
  // The text's line is row 7, columns 1 to 60; its frame is drawn in the cells around it.
  Text1 = &black_on_grey(add<forms::TextBox>("Text1", 0, 6, 62, 3));
  Text1->framed = true;
  Text1->tab_index = 0;
  Frame1->tab_index = 1;
  Label1->tab_index = 2;
  Label2->tab_index = 3;
  Option1->tab_index = 4;
  Option2->tab_index = 5;
  Frame2->tab_index = 6;
  Option3->tab_index = 7;
  Option4->tab_index = 8;
  Frame3->tab_index = 9;
  Option5->tab_index = 10;
  Option6->tab_index = 11;
  active_control = Text1;
}

Form1::Form1() : forms::Form("Form1", 30, 22, 34, 3) {
  back_colour = 7;
  fore_colour = 0;
  struct Spec {
    forms::CommandButton** button;
    const char* name;
    int left;
    const char* caption;
  };
  // Each button is 6 wide with a gap of 1, so they start 7 apart, and the last ends at 28 + 6 =
  // 34, the bar's width. Tab order follows this table, not the names.
  const Spec specs[] = {{&Command1, "Command1", 0, "Next"},
                        {&Command5, "Command5", 7, "Mark"},
                        {&Command3, "Command3", 14, "Prnt"},
                        {&Command4, "Command4", 21, "Disk"},
                        {&Command2, "Command2", 28, "Quit"}};
  int tab = 0;
  for (const Spec& s : specs) {
    *s.button = &black_on_grey(add<forms::CommandButton>(s.name, s.left, 0, 6, 3, s.caption));
    (*s.button)->tab_index = tab++;
  }
  Command1->is_default = true;
  Command2->is_cancel = true;
  // Next must have the focus when the bar opens, since its on_got_focus handler is what starts
  // Auto Mark.
  active_control = Command1;
}

// Column 58 is the bar's 30 plus 28, so this button lies where the bar's own Quit appears.
Form3::Form3() : forms::Form("Form3", 58, 22, 6, 3) {
  back_colour = 7;
  fore_colour = 0;
  Command1 = &black_on_grey(add<forms::CommandButton>("Command1", 0, 0, 6, 3, "Quit"));
  Command1->is_cancel = true;
  active_control = Command1;
}

}  // namespace search
