// Drawing: the shown forms and the menu bar into the screen buffer, the buffer handed to the
// back end, and the whole-screen calls (all forms hidden, the screen cleared, direct keys for
// code that works on the cells itself).
#include "forms/ui.hpp"

namespace forms {

void Ui::render() {
  screen_.clear(7, 0);
  screen_.set_cursor_shape(CursorShape::hidden);
  for (Form* f : order_) {
    if (!f->visible || (forms_hidden_ && !f->shown_over_hidden_forms)) continue;
    f->draw(screen_);
    if (f->has_menu_bar()) draw_menu_bar(*f);
  }
  if (open_menu_ >= 0 && !forms_hidden_) {
    if (Form* f = active_form(); f != nullptr && f->has_menu_bar()) draw_drop_down(*f);
  }
  int col = 0;
  int row = 0;
  if (open_menu_ < 0 && focused_ != nullptr && focused_->shown() &&
      focused_->cursor_position(col, row)) {
    screen_.set_cursor(col, row);
    screen_.set_cursor_shape(CursorShape::thin);
  }
}

void Ui::refresh() {
  render();
  present();
}

void Ui::present() {
  backend_.present(screen_);
  last_redraw_ = backend_.now();
  held_since_.reset();
}

// The cells as code left them, shown unless more keys wait (a paste into the editor): see
// hold_screen_for_input.
KeyEvent Ui::read_key() {
  if (!hold_screen_for_input(backend_.now())) present();
  for (;;) {
    auto event = backend_.wait_input(std::nullopt);
    if (!event) continue;
    if (auto* k = std::get_if<KeyEvent>(&*event)) return *k;
    if (std::holds_alternative<ResizeEvent>(*event)) backend_.present(screen_);
  }
}

void Ui::hide_all_forms() { forms_hidden_ = true; }
void Ui::show_all_forms() { forms_hidden_ = false; }

void Ui::clear_screen() {
  screen_.clear(7, 0);
  backend_.present(screen_);
}

}  // namespace forms
