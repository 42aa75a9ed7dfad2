#pragma once
// Comments: comment pages shown in place of the book's pages, their indicator, and the
// alternative comment sets "CM1" to "CM9" of the "&Cmnts" menu.
namespace app {
class App;
}

namespace annotations {

class Comments {
 public:
  explicit Comments(app::App& app);

  // Shows the "&Cmnts" menu with item 0 and the digit items of the open book's comment sets,
  // or hides it when the book has none.
  void build_comment_menu();
  void toggle_comment();
  // Item i (0 the ".CMT" file, 1..9 the sets) of the "&Cmnts" menu.
  void select_comment_file(int i);

 private:
  app::App& app_;
};

}  // namespace annotations
