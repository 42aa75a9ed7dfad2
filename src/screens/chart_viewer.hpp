#pragma once
// The chart viewer: the named charts of "master.crt", opened with the V key and by chart links.
#include <string>

namespace app {
class App;
}

namespace screens {

class ChartViewer {
 public:
  explicit ChartViewer(app::App& app);

  // The V key: the prompt "Vew" for a chart name, then the chart.
  void view_chart_command();
  // The chart `name` shown modally (the chart window itself comes with the chart viewer).
  void show_chart(const std::string& name);
  // A chart link of the page text: the name goes through the prompt line's text, and the
  // viewer knows it was opened from a link.
  void show_chart_from_link(const std::string& name);

 private:
  app::App& app_;
};

}  // namespace screens
