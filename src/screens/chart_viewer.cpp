#include "screens/chart_viewer.hpp"

#include "app/app.hpp"

namespace screens {

ChartViewer::ChartViewer(app::App& app) : app_(app) {
  app_.reader.quick_keys.attach('V', [this] { view_chart_command(); },
                                [this] { return app_.directory.file_exists("master.crt"); });
}

void ChartViewer::view_chart_command() {}

}  // namespace screens
