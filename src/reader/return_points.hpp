#pragma once
// The return points: the reading positions saved before every search and every link jump, at
// most 19, newest first, for the whole run of the program. The return list Form8 shows the
// captions of those that have one; the Return command (R, "&Return to Hyp Start", a click on
// the "R-n" label) goes back to the one chosen, and a search that ran to its end goes back to
// the newest.
#include <array>
#include <string>

#include "forms/form.hpp"

namespace core {
struct Core;
}

namespace reader {

struct Form8 : forms::Form {
  Form8();
  forms::ListBox* List1;
};

struct ReturnPoint {
  std::string book_file;
  std::string caption;  // the return label's caption when saved; may be empty
  float page_index = 0;
  float chapter_index = 0;
  float line = 0;
  float chapter_number = 0;
  float chapter_scroll_value = 0;
  float chapter_scroll_max = 0;
  float page_record = 0;
};

class ReturnPoints {
 public:
  static constexpr int capacity = 19;

  explicit ReturnPoints(core::Core& core);

  // Saves the present position as the newest point (the oldest of 19 goes) and rebuilds the
  // list.
  void push_return_point();
  // The Return command (R, a click on "R-n"): the list shown, then back to the point chosen.
  void return_command();
  // Back to the point of the list's selected item (the first when none is selected).
  void return_to_point();
  // Back to the point at `position` (1..19), its list entry selected when it has one.
  void return_to_position(int position);
  // Gives the newest point the caption (find_command does before it pushes).
  void set_newest_caption(const std::string& caption) { points_[1].caption = caption; }
  // Empties the list and blanks every point (a book was removed).
  void clear();

  // Position 1..19, 1 the newest.
  const ReturnPoint& point(int position) const { return points_.at(static_cast<std::size_t>(position)); }
  forms::ListBox& list() { return *form8.List1; }
  Form8 form8;

 private:
  // The answers of the return list: a point chosen, or Esc (27, as every cancelled dialog).
  static constexpr int point_chosen = 1;
  static constexpr int list_cancelled = 27;
  void rebuild_list();
  void go_back_to(ReturnPoint target);
  void key_down(int& code, int shift);
  void mouse_down(int button);
  core::Core& core_;
  // Positions 0 to 20 as the reader keeps them: 1..19 hold points, 0 is never filled.
  std::array<ReturnPoint, capacity + 2> points_{};
};

}  // namespace reader
