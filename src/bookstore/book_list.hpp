#pragma once
// The book list List2 of the reader window: open another book, or remove one from the
// directory.
namespace app {
class App;
}

namespace bookstore {

class BookList {
 public:
  explicit BookList(app::App& app);
  // The menu entry "&Book Select" (F6).
  void newbook();
  void open_selected_book();
  void remove_selected_book();

 private:
  void key_down(int& code, int shift);
  app::App& app_;
};

}  // namespace bookstore
