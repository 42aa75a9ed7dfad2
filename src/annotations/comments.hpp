#pragma once
// Comments: comment pages shown in place of the book's pages, their indicator, and the
// alternative comment sets "CM1" to "CM9" of the "&Cmnts" menu.
//
// A comment file has the page record layout of the book and the book's numbering: the comment
// for the page in page record r is comment record r; its number field says whether the page has
// a comment (0: none). The page buffer carries the comment page while one is shown.
#include <cstdint>

namespace core {
struct Core;
}

namespace annotations {

class Comments {
 public:
  explicit Comments(core::Core& core);

  // Shows the "&Cmnts" menu with item 0 and the digit items of the open book's comment sets,
  // or hides it when the book has none (each time a book is opened).
  void build_comment_menu();
  // Shows the comment page of the page on display, or the book page again.
  void toggle_comment();
  // Item i (0 the ".CMT" file, 1..9 the sets) of the "&Cmnts" menu.
  void select_comment_file(int i);
  // Reads and shows the comment record of the page on display.
  void show_comment();

 private:
  // The comment record of the page the page list has selected.
  std::int64_t selected_record() const;
  core::Core& core_;
  // Whether the footnote pane was open when the comment display started.
  bool footnote_pane_saved_ = false;
};

}  // namespace annotations
