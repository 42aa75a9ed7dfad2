#include "search/figure_viewer.hpp"

#include "app/app.hpp"

namespace search {

FigureViewer::FigureViewer(app::App& app) : app_(app) {}

void FigureViewer::show_figure(const std::string&) {}

}  // namespace search
