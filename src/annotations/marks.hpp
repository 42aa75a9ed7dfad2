#pragma once
// Book marks and hyperflags: named reading positions kept in the ".MRK" and ".HRK" files of the
// books, the marker list that shows them, setting, going to and deleting marks. The commands
// are attached here; their work comes with the marker list.
namespace app {
class App;
}

namespace annotations {

class Marks {
 public:
  explicit Marks(app::App& app);

  void load_marker_list();
  void set_book_mark();
  void go_to_book_mark();
  void set_hyperflag();

 private:
  app::App& app_;
};

}  // namespace annotations
