#include "annotations/marks.hpp"

#include "app/app.hpp"

namespace annotations {

Marks::Marks(app::App& app) : app_(app) {
  reader::Form2& f = app_.form2();
  f.setmark->attach([this] { set_book_mark(); });
  f.gomark->attach([this] { go_to_book_mark(); });
  reader::QuickKeys& keys = app_.reader.quick_keys;
  // In hyperflag edit mode M stores a numbered link target when "index.hyp" was there at
  // start-up, a hyperflag otherwise.
  keys.attach(
      'M',
      [this] {
        if (app_.hyperlink_index_present)
          app_.hyperlinks.store_numbered_target();
        else
          set_hyperflag();
      },
      [this] { return app_.hyperflag_edit; });
  keys.attach('S', [this] { set_book_mark(); });
  keys.attach('G', [this] { go_to_book_mark(); });
}

void Marks::load_marker_list() {}
void Marks::set_book_mark() {}
void Marks::go_to_book_mark() {}
void Marks::set_hyperflag() {}

}  // namespace annotations
