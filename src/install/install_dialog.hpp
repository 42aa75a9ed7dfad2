#pragma once
// The install dialog Form4 and its controls, under the names of its layout. While the drive
// list has the focus and the install list is empty, the drives it offers are shown, with their
// directories, in the install list's place.
#include "forms/form.hpp"
#include "install/drive_list.hpp"

namespace install {

struct Form4 : forms::Form {
  Form4();
  forms::Label* Label1;
  DriveChooser* Drive1;
  forms::Label* Label3;
  forms::Label* Label6;
  forms::ListBox* List1;
  forms::Label* Label5;
  forms::CommandButton* Command3;
  forms::CommandButton* Command2;
  forms::CommandButton* Command1;
  forms::Label* Label2;
  forms::Label* Label4;

  void draw(forms::Screen& screen) const override;

  // Whether the drives are shown in the install list's place.
  bool drives_shown() const;
  // The drive shown on row `row` of the install list's place, or -1.
  int drive_at_row(int row) const;

 private:
  int first_drive_shown() const;
};

}  // namespace install
