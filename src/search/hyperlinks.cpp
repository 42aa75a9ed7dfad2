#include "search/hyperlinks.hpp"

#include "app/app.hpp"

namespace search {

Hyperlinks::Hyperlinks(app::App& app) : app_(app) {
  reader::QuickKeys& keys = app_.reader.quick_keys;
  keys.attach('J', [this] { jump_to_hyperlink(); });
  keys.attach('I', [this] { figure_link(); });
  keys.attach('P', [this] { picture_link(); });
}

void Hyperlinks::jump_to_hyperlink() {}
void Hyperlinks::figure_link() {}
void Hyperlinks::picture_link() {}
void Hyperlinks::store_numbered_target() {}

}  // namespace search
