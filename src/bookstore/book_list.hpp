#pragma once
// The book list of the reader window: open another book, or remove one from the directory.
namespace core {
struct Core;
}

namespace bookstore {

class BookList {
 public:
  explicit BookList(core::Core& core);
  // The menu entry "&Book Select" (F6).
  void newbook();
  // The book at the list's selected place, at its first page.
  void open_selected_book();
  // Enter in the list: the selected book opened and the list closed. The whole-book output
  // ends the same way, with the book it left the reader on.
  void open_selected_and_close();
  void remove_selected_book();

 private:
  void key_down(int& code, int shift);
  // The title line is made from the list's selected entry, so a list left without opening a
  // book goes back to the entry of the book that is open.
  void select_open_book();
  core::Core& core_;
};

}  // namespace bookstore
