#pragma once
// The marker list Form7: a borderless form over the page text holding one sorted list of the
// names of all marks (or hyperflags) of the directory, whichever book they belong to. Enter or
// the left button goes to the selected mark, Esc or the right button leaves, Del deletes the
// selected name and Shift+Del every mark file.
#include <string>

#include "forms/form.hpp"

namespace core {
struct Core;
}

namespace annotations {

class Marks;

struct Form7 : forms::Form {
  Form7();
  forms::ListBox* List1;
};

class MarkerList {
 public:
  MarkerList(core::Core& core, Marks& marks);

  Form7 form7;
  forms::ListBox& list() { return *form7.List1; }

  // The list shown modally, fitted to its entries; true when a mark was chosen (Enter or the
  // left button), false when the list was left.
  bool choose();

  // Width of the list and its form for the longest name; height for the entries (clamped).
  void fit_width(int longest_name);
  void fit_height();

  // The most names the list holds: the first ones in directory order. A full library of 70
  // books gathers far fewer (marks are set one at a time, or by Auto Mark, which stops after
  // 300 in a search); a damaged or sparse mark file of millions of records is listed only
  // this far.
  static constexpr int max_names = 100'000;
  static constexpr int min_height = 4;
  static constexpr int max_height = 21;
  static constexpr const char* status_text =
      "[ Del = Kill Marker ]  [ Sft/Del = Kill ALL Markers ]";

 private:
  void key_down(int& code, int shift);
  void mouse_down(int button);
  // The answers of the list: a mark chosen, or Esc (27, as every cancelled dialog).
  static constexpr int mark_chosen = 1;
  static constexpr int list_left = 27;
  // Closes the list as Esc does: nothing was chosen.
  void leave();
  void go();
  void kill_all();
  void delete_selected();
  // After a delete or a cancelled kill: the list shown again, the old place selected (or the
  // last entry), or closed when nothing is left.
  void show_again(int previous);

  core::Core& core_;
  Marks& marks_;
  std::string saved_status_;
};

}  // namespace annotations
