// Input dispatch: a key through the menus, the focused control and the form's default and
// cancel buttons; a mouse press, release or wheel notch to the control under the pointer.
#include "forms/ui.hpp"

#include "forms/keys.hpp"

namespace forms {

namespace {

bool inside_rect(const Control& c, int col, int row) {
  int x = c.screen_left();
  int y = c.screen_top();
  return col >= x && col < x + c.width && row >= y && row < y + c.height;
}

Control* deepest_at(Control& c, int col, int row) {
  const auto& kids = c.children();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    Control& child = **it;
    if (!child.visible || dynamic_cast<Timer*>(&child) != nullptr) continue;
    if (inside_rect(child, col, row)) return deepest_at(child, col, row);
  }
  return &c;
}

}  // namespace

// Keeps a control the dispatch is working with across the handlers it calls: the entry is
// cleared when the control's form is unloaded meanwhile.
class Ui::Watch {
 public:
  Watch(Ui& ui, Control* c) : ui_(ui), slot_(ui.watched_.size()) { ui.watched_.push_back(c); }
  ~Watch() { ui_.watched_.pop_back(); }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;
  Control* get() const { return ui_.watched_[slot_]; }

 private:
  Ui& ui_;
  std::size_t slot_;
};

void Ui::dispatch(const InputEvent& event) {
  if (auto* k = std::get_if<KeyEvent>(&event)) {
    dispatch_key(*k);
  } else if (auto* m = std::get_if<MouseEvent>(&event)) {
    dispatch_mouse(*m);
  }
  // A resize needs nothing here: the next refresh draws the whole screen again.
}

void Ui::dispatch_key(const KeyEvent& key) {
  // Pre: the menus, unless a long operation has made them inert.
  if (!long_operation_open()) {
    if (open_menu_ >= 0) {
      if (menu_key(key)) return;
    } else if (menu_shortcut(key)) {
      return;
    }
  }
  // A control hidden or disabled outside any handler hands the focus on before the key.
  if (focused_ != nullptr && !focused_->usable()) {
    hand_on_focus();
    flush_focus_events();
  }
  Form* form = active_form();
  Control* focus = focused_;
  if (focus != nullptr && (focus->form() == nullptr || !accepts_input(*focus->form())))
    focus = nullptr;
  Watch target(*this, focus);
  auto takes_input = [this](const Control* c) {
    return c != nullptr && c->form() != nullptr && accepts_input(*c->form());
  };

  // Focused: KeyDown, the control's own behaviour, KeyPress to the same control.
  int code = key.code;
  bool used = false;
  if (Control* t = target.get()) {
    note(*t, "KeyDown", code);
    if (auto handler = t->on_key_down) handler(code, key.shift);
    if (t = target.get(); t != nullptr && code != 0 && t->usable())
      used = t->default_key_down(*this, code, key.shift);
  }
  // KeyPress goes to the control that had the KeyDown, even when a handler moved the focus
  // meanwhile: a key handler that focuses another control (the search's result bar moving
  // between its buttons) must not hand the key's character to it.
  if (Control* t = target.get(); key.ch != 0 && takes_input(t)) {
    int ch = key.ch;
    note(*t, "KeyPress", ch);
    if (auto handler = t->on_key_press) handler(ch);
    if (t = target.get(); t != nullptr && ch != 0 && t->usable())
      used = t->default_key_press(*this, ch) || used;
  }
  // KeyUp goes to the control that has the focus when the key is released, as in the window
  // system this toolkit models; terminals report no release, so that is right after KeyPress.
  // The reader relies on it: Enter in the chapter list opens the chapter and focuses the page
  // list, and the release reaches the page list rather than previewing in the chapter list.
  if (takes_input(focused_)) {
    Control* t = focused_;
    int up = key.code;
    note(*t, "KeyUp", up);
    if (auto handler = t->on_key_up) handler(up, key.shift);
  }
  // Post: Tab, and the form's default and cancel buttons.
  if (used || code == 0 || !is_loaded(form) || !form->visible) return;
  if (code == key::tab && (key.shift & ~shift_state::shift) == 0) {
    move_focus_in_form((key.shift & shift_state::shift) != 0);
  } else if (code == key::enter) {
    if (CommandButton* b = form->default_button()) post_click(*b);
  } else if (code == key::escape) {
    if (CommandButton* b = form->cancel_button()) post_click(*b);
  }
}

Control* Ui::hit(int col, int row, Form*& form_out) const {
  form_out = nullptr;
  for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
    Form& f = **it;
    if (!f.visible || (forms_hidden_ && !f.shown_over_hidden_forms) || !inside_rect(f, col, row))
      continue;
    form_out = &f;
    return deepest_at(f, col, row);
  }
  return nullptr;
}

void Ui::dispatch_mouse(const MouseEvent& mouse) {
  if (mouse.kind == MouseEvent::Kind::wheel) {
    if (open_menu_ < 0 || long_operation_open()) dispatch_wheel(mouse);
    return;
  }
  if (!long_operation_open() && menu_mouse(mouse)) return;
  if (mouse.kind == MouseEvent::Kind::press) {
    Form* form = nullptr;
    Control* at = hit(mouse.col, mouse.row, form);
    if (at == nullptr || form == nullptr || !accepts_input(*form) || !at->usable()) return;
    Watch c(*this, at);
    if (at->focusable() && at->tab_stop && at != focused_) {
      set_focus(*at);
      flush_focus_events();
      if (c.get() == nullptr || !c.get()->usable()) return;
    }
    pressed_ = at;
    pressed_button_ = mouse.button;
    int x = mouse.col - at->client_screen_left();
    int y = mouse.row - at->client_screen_top();
    note(*at, "MouseDown", mouse.button);
    at->default_mouse_down(*this, mouse.button, x, y);
    if (auto handler = at->on_mouse_down) handler(mouse.button, mouse.shift, x, y);
    return;
  }
  Control* at = pressed_;
  pressed_ = nullptr;
  if (at == nullptr || mouse.button != pressed_button_) return;
  Watch c(*this, at);
  int x = mouse.col - at->client_screen_left();
  int y = mouse.row - at->client_screen_top();
  note(*at, "MouseUp", mouse.button);
  if (auto handler = at->on_mouse_up) handler(mouse.button, mouse.shift, x, y);
  // A click is a left press and release on the same control, still there and on top. It is
  // queued like the clicks keys make.
  if (c.get() != nullptr && pressed_ == nullptr && mouse.button == 1 && at->usable()) {
    Form* form = nullptr;
    if (hit(mouse.col, mouse.row, form) == at) post_click(*at);
  }
}

// A notch goes to the control under the pointer by the rules of presses (not to forms under
// the modal top, never to hidden forms), and from a control without a wheel handler or
// behaviour of its own on to its containers. It does not move the focus.
void Ui::dispatch_wheel(const MouseEvent& mouse) {
  Form* form = nullptr;
  Control* c = hit(mouse.col, mouse.row, form);
  if (c == nullptr || form == nullptr || !accepts_input(*form) || !c->usable()) return;
  int direction = mouse.button < 0 ? -1 : 1;
  for (; c != nullptr; c = c->parent()) {
    if (auto handler = c->on_mouse_wheel) {
      note(*c, "MouseWheel", direction);
      handler(direction);
      return;
    }
    if (c->default_mouse_wheel(*this, direction)) {
      note(*c, "MouseWheel", direction);
      return;
    }
  }
}

}  // namespace forms
