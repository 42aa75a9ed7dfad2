#pragma once
// Installing books from a data disk: the install dialog, opened from the menu, and by itself at
// a start without books.
namespace app {
class App;
}

namespace install {

class Install {
 public:
  explicit Install(app::App& app);

  void open_install_dialog();
  // What Timer1 does at a start without books: the install dialog; a dialog that leaves no
  // book ends the program through the exit report.
  void start_without_books();

 private:
  app::App& app_;
};

}  // namespace install
