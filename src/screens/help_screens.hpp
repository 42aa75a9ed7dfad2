#pragma once
// The side screens of the reader window: the help box, the information box and the overview
// chart of the book (which comes with the overview).
namespace app {
class App;
}

namespace screens {

class HelpScreens {
 public:
  explicit HelpScreens(app::App& app);

  void show_help();
  void show_information();
  // The O key, "&Overview" (F10) and a click on the status line.
  void show_overview();

 private:
  app::App& app_;
};

}  // namespace screens
