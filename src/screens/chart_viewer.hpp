#pragma once
// The chart viewer: the named charts of "master.crt", opened with the V key and by chart links.
namespace app {
class App;
}

namespace screens {

class ChartViewer {
 public:
  explicit ChartViewer(app::App& app);

  // The V key: the prompt "Vew" for a chart name, then the chart.
  void view_chart_command();

 private:
  app::App& app_;
};

}  // namespace screens
