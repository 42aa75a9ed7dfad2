#pragma once
// The small windows of the search: the search dialog Form9 (the text and the three choices),
// the result bar Form1 shown at every hit (Next, Mark, Prnt, Disk, Quit) and the stop window
// Form3 shown while the scan runs. Their layouts are fixed here; the search gives them their
// handlers.
#include "forms/form.hpp"

namespace search {

struct Form9 : forms::Form {
  Form9();
  forms::Label* Label1;
  forms::Label* Label2;
  forms::Frame* Frame1;
  forms::OptionButton* Option1;  // Normal
  forms::OptionButton* Option2;  // Auto Mark
  forms::Frame* Frame2;
  forms::OptionButton* Option3;  // Beginning
  forms::OptionButton* Option4;  // Current Location
  forms::Frame* Frame3;
  forms::OptionButton* Option6;  // Current Book Only
  forms::OptionButton* Option5;  // All Books
  forms::TextBox* Text1;

  bool auto_mark_chosen() const { return Option2->value; }
  bool current_location_chosen() const { return Option4->value; }
  bool all_books_chosen() const { return Option5->value; }
};

struct Form1 : forms::Form {
  Form1();
  forms::CommandButton* Command1;  // Next
  forms::CommandButton* Command5;  // Mark
  forms::CommandButton* Command3;  // Prnt
  forms::CommandButton* Command4;  // Disk
  forms::CommandButton* Command2;  // Quit
};

struct Form3 : forms::Form {
  Form3();
  forms::CommandButton* Command1;  // Quit
};

}  // namespace search
