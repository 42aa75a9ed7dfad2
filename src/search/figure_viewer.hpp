#pragma once
// The figure viewer: figures and information files shown in their window.
#include <string>

namespace app {
class App;
}

namespace search {

class FigureViewer {
 public:
  explicit FigureViewer(app::App& app);

  // Shows the figure or information file of that name from the book directory.
  void show_figure(const std::string& file_name);

 private:
  app::App& app_;
};

}  // namespace search
