/*
 * Builds the install dialog's controls and draws the drive choices over its empty install list.
 * While drives_shown() holds, draw() lets the form paint itself and then writes the drives over
 * the list's area, scrolled by first_drive_shown(). drive_at_row() uses the same scroll position,
 * so a row on the screen and the drive it stands for agree. Nothing is cached: the state is read
 * from Drive1 and List1 at every call.
 */
#include "install/install_dialog.hpp"

#include <algorithm>

namespace install {
namespace {

// A label that shows only what lies inside its form: the hint line is wider than the dialog.
class ClippedLabel : public forms::Label {
 public:
  using forms::Label::Label;
  void draw(forms::Screen& screen) const override {
    const forms::Form* f = form();
    // The form's right edge, less one column for its border: a left of 20 and a width of 42 give
    // 61. Text from there on is cut off.
    int right = f->screen_left() + f->width - (f->border_style == forms::BorderStyle::none ? 0 : 1);
    screen.write_text(screen_left(), screen_top(), forms::fit_text(caption, width, align),
                      fore_colour, back_colour, std::max(0, right - screen_left()));
  }
};

// The form holds the control; the pointer given back is for Form4's fields and does not own it.
template <class T, class... Args>
T* place(forms::Form& form, int tab, Args&&... args) {
  T& c = form.add<T>(std::forward<Args>(args)...);
  c.tab_index = tab;
  c.fore_colour = 0;
  c.back_colour = 7;
  return &c;
}

}  // namespace

// Tab numbers follow the use of the dialog, not the order of placing: drives 0, list 1, Install 2,
// Abort 3. With Drive1 active and List1 empty at the end, drives_shown() is true from the start.
Form4::Form4() : forms::Form("Form4", 20, 4, 42, 17) {
  caption = "Install New Book";
  border_style = forms::BorderStyle::sizable;
  fore_colour = 0;
  back_colour = 7;
  Label1 = place<forms::Label>(*this, 4, "Label1", 0, 0, 11, 1);
  Label1->caption = "Data Drive";
  Drive1 = place<DriveChooser>(*this, 0, "Drive1", 0, 1, 12, 1);
  Label3 = place<forms::Label>(*this, 5, "Label3", 13, 0, 27, 1);
  Label6 = place<forms::Label>(*this, 10, "Label6", 13, 1, 27, 1);
  List1 = place<forms::ListBox>(*this, 1, "List1", 12, 2, 28, 12);
  Label5 = place<forms::Label>(*this, 8, "Label5", 1, 3, 11, 1);
  Command3 = place<forms::CommandButton>(*this, 7, "Command3", 0, 4, 11, 3, "View ");
  Command2 = place<forms::CommandButton>(*this, 2, "Command2", 0, 7, 11, 3, "Install");
  Command1 = place<forms::CommandButton>(*this, 3, "Command1", 0, 10, 11, 3, "Esc-Abort");
  Label2 = place<forms::Label>(*this, 9, "Label2", 1, 13, 11, 1);
  Label2->caption = "F10 = All";
  Label4 = place<ClippedLabel>(*this, 6, "Label4", 0, 14, 53, 1, forms::Align::centre);
  Label4->caption = "[ Tab Change Fields / Return Selects ]";
  active_control = Drive1;
}

bool Form4::drives_shown() const {
  return active_control == Drive1 && List1->count() == 0;
}

// Scrolls just far enough to keep the chosen drive in view: with 10 rows, 14 drives and index 11
// chosen, the first is 2 and the chosen one is on the last row. The inner max keeps clamp's upper
// bound from falling below 0 when the drives fit.
int Form4::first_drive_shown() const {
  int rows = List1->rows();
  int count = static_cast<int>(Drive1->drives().size());
  return std::clamp(Drive1->chosen_index() - rows + 1, 0, std::max(0, count - rows));
}

int Form4::drive_at_row(int row) const {
  if (!drives_shown() || row < 0 || row >= List1->rows()) return -1;
  int i = first_drive_shown() + row;
  return i < static_cast<int>(Drive1->drives().size()) ? i : -1;
}

void Form4::draw(forms::Screen& screen) const {
  forms::Form::draw(screen);
  if (!drives_shown() || !List1->shown()) return;
  int x = List1->client_screen_left();
  int y = List1->client_screen_top();
  const std::vector<Drive>& drives = Drive1->drives();
  int first = first_drive_shown();
  for (int row = 0; row < List1->rows(); ++row) {
    int i = first + row;
    if (i >= static_cast<int>(drives.size())) break;
    bool chosen = i == Drive1->chosen_index();
    screen.write_text(
        x, y + row,
        forms::fit_text(" " + drive_caption(drives[static_cast<std::size_t>(i)]), List1->width),
        chosen ? List1->back_colour : List1->fore_colour,
        chosen ? List1->fore_colour : List1->back_colour);
  }
}

}  // namespace install
