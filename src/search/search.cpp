#include "search/search.hpp"

#include "app/app.hpp"

namespace search {

Search::Search(app::App& app) : app_(app) {
  reader::Form2& f = app_.form2();
  f.mensearch->attach([this] { find_command(); });
  f.retsearch->attach([this] { app_.navigation.pass_key('R'); });
  f.coun->attach([this] { word_line_count(); });
  reader::QuickKeys& keys = app_.reader.quick_keys;
  keys.attach('W', [this] { word_line_count(); });
  keys.attach('F', [this] { find_command(); }, [this] { return app_.search_running == 0; });
  keys.attach('R', [this] { return_command(); });
}

void Search::find_command() {}
void Search::return_command() {}
void Search::word_line_count() {}
void Search::clear_return_points() {}

}  // namespace search
