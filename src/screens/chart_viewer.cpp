#include "screens/chart_viewer.hpp"

#include "app/app.hpp"

namespace screens {

ChartViewer::ChartViewer(app::App& app) : app_(app) {
  app_.reader.quick_keys.attach('V', [this] { view_chart_command(); },
                                [this] { return app_.directory.file_exists("master.crt"); });
}

void ChartViewer::view_chart_command() {
  std::string answer = app_.prompt_line.ask("Vew");
  if (answer.empty() || annotations::PromptLine::cancelled(answer)) return;
  show_chart(answer);
  app_.navigation.show_selected_page();
}

void ChartViewer::show_chart(const std::string&) {}

void ChartViewer::show_chart_from_link(const std::string& name) {
  app_.prompt_line.form6.Text1->set_text(name);
  app_.stop_requested = -2;
  show_chart(name);
}

}  // namespace screens
