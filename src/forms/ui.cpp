#include "forms/ui.hpp"

#include <algorithm>
#include <memory>

#include "forms/keys.hpp"

namespace forms {

namespace {

// Undoes a push on the modal stack however show_modal is left (a handler may end the program
// from inside a modal form by an exception).
struct ModalGuard {
  std::vector<Form*>& stack;
  ~ModalGuard() { stack.pop_back(); }
};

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

bool is_within(const Control* c, const Control& ancestor) {
  for (; c != nullptr; c = c->parent())
    if (c == &ancestor) return true;
  return false;
}

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::string current;
  for (char c : text) {
    if (c == '\r') {
      lines.push_back(current);
      current.clear();
    } else if (c != '\n') {
      current.push_back(c);
    }
  }
  lines.push_back(current);
  return lines;
}

}  // namespace

Ui::Ui(Backend& backend) : backend_(backend) {
  // The toolkit's own defaults; the colour schemes set these again.
  display_settings[display::access_key_fore] = 15;
  display_settings[display::menu_back] = 7;
  display_settings[display::menu_fore] = 0;
  display_settings[display::selected_back] = 4;
  display_settings[display::selected_fore] = 14;
  display_settings[display::three_d] = -1;
}

Ui::~Ui() = default;

// ---------------------------------------------------------------- forms

void Ui::load(Form& form) {
  if (std::find(forms_.begin(), forms_.end(), &form) != forms_.end()) return;
  forms_.push_back(&form);
  for (Timer* t : form.timers()) timer_due_.emplace_back(t, Instant::max());
}

void Ui::forget(Control& control) {
  if (pressed_ != nullptr && is_within(pressed_, control)) pressed_ = nullptr;
  std::erase_if(focus_events_, [&](const FocusEvent& e) { return is_within(e.control, control); });
  std::erase_if(timer_due_, [&](const auto& t) { return is_within(t.first, control); });
  if (focused_ != nullptr && is_within(focused_, control)) focused_ = nullptr;
}

void Ui::unload(Form& form) {
  hide(form);
  forget(form);
  std::erase(forms_, &form);
}

void Ui::show(Form& form) {
  load(form);
  form.visible = true;
  std::erase(order_, &form);
  order_.push_back(&form);
  if (focused_ != nullptr && is_within(focused_, form)) return;
  Control* target = form.active_control;
  if (target == nullptr || !target->usable() || !target->focusable()) {
    auto order = form.tab_order();
    target = order.empty() ? nullptr : order.front();
  }
  if (target != nullptr) set_focus(*target);
}

void Ui::hide(Form& form) {
  form.visible = false;
  std::erase(order_, &form);
  if (open_menu_ >= 0 && active_menu_bar() == nullptr) close_menu();
  if (focused_ != nullptr && is_within(focused_, form)) {
    // The focus goes back to the form now on top.
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
      Control* c = (*it)->active_control;
      if (c != nullptr && c->usable() && accepts_input(**it)) {
        set_focus(*c);
        return;
      }
    }
  }
}

void Ui::show_modal(Form& form) {
  Control* saved = focused_;
  modal_stack_.push_back(&form);
  {
    ModalGuard guard{modal_stack_};
    show(form);
    while (form.visible) pump(true);
  }
  // Back to the control that had the focus, or to the one its form was told to focus since.
  if (saved != nullptr && saved->form() != nullptr &&
      std::find(forms_.begin(), forms_.end(), saved->form()) != forms_.end()) {
    Control* back = saved->form()->active_control;
    if (back == nullptr || !back->usable()) back = saved;
    if (back != focused_ && back->usable() && accepts_input(*back->form())) set_focus(*back);
  }
}

Form* Ui::active_form() const {
  if (focused_ != nullptr) {
    Form* f = focused_->form();
    if (f != nullptr && f->visible && accepts_input(*f)) return f;
  }
  for (auto it = order_.rbegin(); it != order_.rend(); ++it)
    if (accepts_input(**it)) return *it;
  return nullptr;
}

bool Ui::accepts_input(const Form& form) const {
  if (modal_stack_.empty()) return true;
  const Form* top = modal_stack_.back();
  auto top_at = std::find(order_.begin(), order_.end(), top);
  auto at = std::find(order_.begin(), order_.end(), &form);
  if (at == order_.end()) return false;
  return top_at == order_.end() || at >= top_at;
}

// ---------------------------------------------------------------- focus

void Ui::set_focus(Control& control) {
  if (&control == focused_) return;
  // A control of a form under a modal form gets the focus when that form is active again:
  // keys must keep reaching the modal form meanwhile.
  if (Form* f = control.form(); f != nullptr && f->visible && !accepts_input(*f)) {
    f->active_control = &control;
    return;
  }
  Control* old = focused_;
  focused_ = &control;
  if (Form* f = control.form()) {
    f->active_control = &control;
    if (f->visible && accepts_input(*f) && !order_.empty() && order_.back() != f) {
      std::erase(order_, f);
      order_.push_back(f);
    }
  }
  if (old != nullptr) focus_events_.push_back({old, false});
  focus_events_.push_back({&control, true});
}

bool Ui::deliver_focus_event() {
  if (focus_events_.empty()) return false;
  FocusEvent e = focus_events_.front();
  focus_events_.pop_front();
  note(*e.control, e.got ? "GotFocus" : "LostFocus");
  auto& handler = e.got ? e.control->on_got_focus : e.control->on_lost_focus;
  if (handler) handler();
  return true;
}

void Ui::flush_focus_events() {
  while (deliver_focus_event()) {
  }
}

void Ui::move_focus_in_form(bool backwards) {
  Form* form = active_form();
  if (form == nullptr) return;
  auto order = form->tab_order();
  if (order.empty()) return;
  auto it = std::find(order.begin(), order.end(), focused_);
  std::size_t i = it == order.end() ? 0 : static_cast<std::size_t>(it - order.begin());
  std::size_t n = order.size();
  std::size_t next = it == order.end() ? 0 : backwards ? (i + n - 1) % n : (i + 1) % n;
  set_focus(*order[next]);
}

// ---------------------------------------------------------------- the loop

void Ui::post(std::function<void()> action) { posted_.push_back(std::move(action)); }

bool Ui::run_queued() {
  if (posted_.empty()) return false;
  auto action = std::move(posted_.front());
  posted_.pop_front();
  if (action) action();
  return true;
}

bool Ui::fire_due_timer() {
  if (timer_due_.empty()) return false;
  Instant now = backend_.now();
  for (auto& [timer, due] : timer_due_) {
    if (!timer->enabled) {
      due = Instant::max();
      continue;
    }
    auto interval = std::chrono::milliseconds(std::max(1, timer->interval));
    if (due == Instant::max()) {
      due = now + interval;
    } else if (now >= due) {
      due = now + interval;
      note(*timer, "Timer");
      if (timer->on_timer) timer->on_timer();
      return true;
    }
  }
  return false;
}

std::optional<Instant> Ui::next_timer_due() {
  std::optional<Instant> next;
  for (auto& [timer, due] : timer_due_)
    if (timer->enabled && due != Instant::max() && (!next || due < *next)) next = due;
  return next;
}

// The pending work in its order: a queued toolkit action, a queued focus event, a due timer.
bool Ui::run_pending() { return run_queued() || deliver_focus_event() || fire_due_timer(); }

bool Ui::pump(bool blocking) {
  if (run_pending()) return true;
  if (blocking) {
    refresh();
    if (auto event = backend_.wait_input(next_timer_due())) dispatch(*event);
    return true;
  }
  auto event = backend_.poll_input();
  if (!event) return false;
  dispatch(*event);
  return true;
}

void Ui::run() {
  for (;;) pump(true);
}

void Ui::do_events() {
  while (run_pending()) {
  }
  Instant now = backend_.now();
  if (now - last_poll_ >= poll_interval || backend_.polling_is_cheap()) {
    last_poll_ = now;
    while (auto event = backend_.poll_input()) {
      dispatch(*event);
      while (run_queued() || deliver_focus_event()) {
      }
    }
  }
  if (now - last_redraw_ >= redraw_interval) refresh();
}

void Ui::refresh() {
  render();
  backend_.present(screen_);
  last_redraw_ = backend_.now();
}

KeyEvent Ui::read_key() {
  backend_.present(screen_);
  for (;;) {
    auto event = backend_.wait_input(std::nullopt);
    if (!event) continue;
    if (auto* k = std::get_if<KeyEvent>(&*event)) return *k;
    if (std::holds_alternative<ResizeEvent>(*event)) backend_.present(screen_);
  }
}

// ---------------------------------------------------------------- dispatch

void Ui::note(const Control& control, std::string_view event, int value) {
  if (!tracing) return;
  std::string line = control.name() + "." + std::string(event);
  if (value >= 0) line += " " + std::to_string(value);
  trace.push_back(std::move(line));
}

void Ui::dispatch(const InputEvent& event) {
  if (auto* k = std::get_if<KeyEvent>(&event)) {
    dispatch_key(*k);
  } else if (auto* m = std::get_if<MouseEvent>(&event)) {
    dispatch_mouse(*m);
  }
  // A resize needs nothing here: the next refresh draws the whole screen again.
}

void Ui::dispatch_key(const KeyEvent& key) {
  if (open_menu_ >= 0) {
    if (menu_key(key)) return;
  } else if (menu_shortcut(key)) {
    return;
  }
  // A control hidden or disabled while it had the focus hands it on in tab order.
  if (focused_ != nullptr && !focused_->usable()) {
    if (Form* f = focused_->form(); f != nullptr && f->visible) {
      auto order = f->tab_order();
      if (!order.empty()) set_focus(*order.front());
      flush_focus_events();
    }
  }
  Form* form = active_form();
  Control* target = focused_;
  if (target != nullptr && (target->form() == nullptr || !accepts_input(*target->form())))
    target = nullptr;

  int code = key.code;
  bool used = false;
  if (target != nullptr) {
    note(*target, "KeyDown", code);
    if (target->on_key_down) target->on_key_down(code, key.shift);
    if (code != 0 && target->usable()) used = target->default_key_down(*this, code, key.shift);
  }
  if (key.ch != 0 && focused_ != nullptr && focused_->form() != nullptr &&
      accepts_input(*focused_->form())) {
    Control* t = focused_;
    int ch = key.ch;
    note(*t, "KeyPress", ch);
    if (t->on_key_press) t->on_key_press(ch);
    if (ch != 0 && t->usable()) used = t->default_key_press(*this, ch) || used;
  }
  // Terminals report no key release: KeyUp follows at once.
  if (focused_ != nullptr && focused_->form() != nullptr && accepts_input(*focused_->form())) {
    Control* t = focused_;
    int up = key.code;
    note(*t, "KeyUp", up);
    if (t->on_key_up) t->on_key_up(up, key.shift);
  }
  if (used || code == 0 || form == nullptr || !form->visible) return;
  if (code == key::tab && (key.shift & ~shift_state::shift) == 0) {
    move_focus_in_form((key.shift & shift_state::shift) != 0);
  } else if (code == key::enter) {
    if (CommandButton* b = form->default_button(); b != nullptr && b->on_click) post(b->on_click);
  } else if (code == key::escape) {
    if (CommandButton* b = form->cancel_button(); b != nullptr && b->on_click) post(b->on_click);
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
  if (menu_mouse(mouse)) return;
  if (mouse.kind == MouseEvent::Kind::press) {
    Form* form = nullptr;
    Control* c = hit(mouse.col, mouse.row, form);
    if (c == nullptr || form == nullptr || !accepts_input(*form) || !c->usable()) return;
    if (c->focusable() && c->tab_stop && c != focused_) {
      set_focus(*c);
      flush_focus_events();
      if (!c->usable()) return;
    }
    pressed_ = c;
    pressed_button_ = mouse.button;
    int x = mouse.col - c->client_screen_left();
    int y = mouse.row - c->client_screen_top();
    note(*c, "MouseDown", mouse.button);
    c->default_mouse_down(*this, mouse.button, x, y);
    if (c->on_mouse_down) c->on_mouse_down(mouse.button, mouse.shift, x, y);
    return;
  }
  Control* c = pressed_;
  pressed_ = nullptr;
  if (c == nullptr || mouse.button != pressed_button_) return;
  int x = mouse.col - c->client_screen_left();
  int y = mouse.row - c->client_screen_top();
  note(*c, "MouseUp", mouse.button);
  if (c->on_mouse_up) c->on_mouse_up(mouse.button, mouse.shift, x, y);
  // A click is a left press and release on the same control, still there and on top.
  if (pressed_ == nullptr && mouse.button == 1 && c->usable()) {
    Form* form = nullptr;
    if (hit(mouse.col, mouse.row, form) == c && c->on_click) {
      note(*c, "Click");
      c->on_click();
    }
  }
}

// ---------------------------------------------------------------- menus

MenuBar* Ui::active_menu_bar() const {
  if (forms_hidden_) return nullptr;
  Form* f = active_form();
  if (f == nullptr || !f->has_menu_bar() || !accepts_input(*f)) return nullptr;
  return &f->menu_bar();
}

bool Ui::menu_shortcut(const KeyEvent& key) {
  MenuBar* bar = active_menu_bar();
  if (bar == nullptr) return false;
  const auto& menus = bar->menus();
  bool alt_letter = (key.shift & shift_state::alt) != 0 && key.code >= 'A' && key.code <= 'Z';
  if (alt_letter) {
    for (std::size_t i = 0; i < menus.size(); ++i) {
      if (menus[i]->visible && menus[i]->enabled && menus[i]->access_letter() == key.code) {
        open_menu_at(static_cast<int>(i));
        return true;
      }
    }
    return false;
  }
  if (key.shift != 0 || key.code < key::f1 || key.code > key::f12) return false;
  for (auto& menu : menus) {
    if (!menu->visible || !menu->enabled) continue;
    for (auto& item : menu->items()) {
      if (item->shortcut == key.code && item->selectable()) {
        pick_menu_item(*item);
        return true;
      }
    }
  }
  return false;
}

void Ui::open_menu_at(int index) {
  open_menu_ = index;
  menu_item_ = -1;
  move_menu_selection(1);
}

void Ui::close_menu() {
  open_menu_ = -1;
  menu_item_ = -1;
}

void Ui::pick_menu_item(MenuItem& item) {
  close_menu();
  if (item.action()) post(item.action());
}

void Ui::move_menu_selection(int step) {
  MenuBar* bar = active_menu_bar();
  if (bar == nullptr || open_menu_ < 0) return;
  const auto& items = bar->menus()[static_cast<std::size_t>(open_menu_)]->items();
  int n = static_cast<int>(items.size());
  int i = menu_item_;
  for (int tries = 0; tries < n; ++tries) {
    i = ((i + step) % n + n) % n;
    if (items[static_cast<std::size_t>(i)]->selectable()) {
      menu_item_ = i;
      return;
    }
  }
}

bool Ui::menu_key(const KeyEvent& key) {
  MenuBar* bar = active_menu_bar();
  if (bar == nullptr) {
    close_menu();
    return false;
  }
  const auto& menus = bar->menus();
  int n = static_cast<int>(menus.size());
  auto switch_menu = [&](int step) {
    int i = open_menu_;
    for (int tries = 0; tries < n; ++tries) {
      i = ((i + step) % n + n) % n;
      if (menus[static_cast<std::size_t>(i)]->visible && menus[static_cast<std::size_t>(i)]->enabled) {
        open_menu_at(i);
        return;
      }
    }
  };
  MenuItem& menu = *menus[static_cast<std::size_t>(open_menu_)];
  switch (key.code) {
    case key::escape: close_menu(); return true;
    case key::left: switch_menu(-1); return true;
    case key::right: switch_menu(1); return true;
    case key::up: move_menu_selection(-1); return true;
    case key::down: move_menu_selection(1); return true;
    case key::enter:
      if (menu_item_ >= 0) {
        MenuItem& item = *menu.items()[static_cast<std::size_t>(menu_item_)];
        if (item.selectable()) pick_menu_item(item);
      }
      return true;
    default: break;
  }
  if (key.code >= key::f1 && key.code <= key::f12) {
    close_menu();
    return menu_shortcut(key);
  }
  if ((key.shift & shift_state::alt) != 0) {
    close_menu();
    menu_shortcut(key);
    return true;
  }
  if (key.code >= 'A' && key.code <= 'Z') {
    for (auto& item : menu.items()) {
      if (item->selectable() && item->access_letter() == key.code) {
        pick_menu_item(*item);
        return true;
      }
    }
  }
  return true;  // other keys do nothing while a menu is open
}

namespace {

struct DropDown {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int text_width = 0;
  std::vector<int> rows;  // item index of each row
};

std::string shortcut_text(int code) {
  if (code >= key::f1 && code <= key::f12) return "F" + std::to_string(code - key::f1 + 1);
  return {};
}

DropDown layout_drop_down(const Form& form, const MenuBar& bar, int menu) {
  DropDown d;
  const MenuItem& top = *bar.menus()[static_cast<std::size_t>(menu)];
  int longest = 0;
  for (std::size_t i = 0; i < top.items().size(); ++i) {
    const MenuItem& item = *top.items()[i];
    if (!item.visible) continue;
    d.rows.push_back(static_cast<int>(i));
    int w = static_cast<int>(item.plain_caption().size());
    if (item.shortcut != 0) w += 3 + static_cast<int>(shortcut_text(item.shortcut).size());
    longest = std::max(longest, w);
  }
  d.text_width = longest + 2;
  d.width = d.text_width + 2;
  d.height = static_cast<int>(d.rows.size()) + 2;
  d.left = std::min(form.left + bar.menu_column(static_cast<std::size_t>(menu)) - 1,
                    screen_width - d.width);
  d.left = std::max(d.left, 0);
  d.top = form.top + (form.border_style == BorderStyle::none ? 0 : 1) + 1;
  return d;
}

}  // namespace

bool Ui::menu_mouse(const MouseEvent& mouse) {
  MenuBar* bar = active_menu_bar();
  if (bar == nullptr) return false;
  Form* form = active_form();
  int bar_row = form->top + (form->border_style == BorderStyle::none ? 0 : 1);
  bool on_bar = mouse.row == bar_row && mouse.col >= form->left && mouse.col < form->left + form->width;
  if (open_menu_ < 0) {
    if (!on_bar || mouse.kind != MouseEvent::Kind::press) return false;
    int i = bar->menu_at(mouse.col - form->left);
    if (i >= 0 && bar->menus()[static_cast<std::size_t>(i)]->enabled) open_menu_at(i);
    return true;
  }
  if (on_bar) {
    if (mouse.kind == MouseEvent::Kind::press) {
      int i = bar->menu_at(mouse.col - form->left);
      if (i == open_menu_ || i < 0 || !bar->menus()[static_cast<std::size_t>(i)]->enabled)
        close_menu();
      else
        open_menu_at(i);
    }
    return true;
  }
  DropDown d = layout_drop_down(*form, *bar, open_menu_);
  int r = mouse.row - d.top - 1;
  bool inside = mouse.col > d.left && mouse.col < d.left + d.width - 1 && r >= 0 &&
                r < static_cast<int>(d.rows.size());
  if (!inside) {
    if (mouse.kind == MouseEvent::Kind::press) close_menu();
    return true;
  }
  MenuItem& item = *bar->menus()[static_cast<std::size_t>(open_menu_)]->items()[static_cast<std::size_t>(d.rows[static_cast<std::size_t>(r)])];
  if (!item.selectable()) return true;
  menu_item_ = d.rows[static_cast<std::size_t>(r)];
  if (mouse.kind == MouseEvent::Kind::release) pick_menu_item(item);
  return true;
}

void Ui::draw_menu_bar(const Form& form) {
  const MenuBar& bar = *form.menu_bar_if_any();
  int row = form.top + (form.border_style == BorderStyle::none ? 0 : 1);
  int back = display_settings[display::menu_back];
  int fore = display_settings[display::menu_fore];
  screen_.fill(form.left, row, form.width, 1, ' ', fore, back);
  bool is_active = &form == active_form();
  for (std::size_t i = 0; i < bar.menus().size(); ++i) {
    const MenuItem& menu = *bar.menus()[i];
    if (!menu.visible) continue;
    int col = form.left + bar.menu_column(i);
    bool open = is_active && static_cast<int>(i) == open_menu_;
    int b = open ? display_settings[display::selected_back] : back;
    int f = open ? display_settings[display::selected_fore] : menu.enabled ? fore : 8;
    screen_.put(col - 1, row, ' ', f, b);
    std::string plain = menu.plain_caption();
    screen_.write_text(col, row, plain, f, b);
    screen_.put(col + static_cast<int>(plain.size()), row, ' ', f, b);
    auto amp = menu.caption.find('&');
    if (amp != std::string::npos && menu.enabled && !open)
      screen_.put(col + static_cast<int>(amp), row,
                  static_cast<unsigned char>(plain[amp]), display_settings[display::access_key_fore], b);
  }
}

void Ui::draw_drop_down(const Form& form) {
  const MenuBar& bar = *form.menu_bar_if_any();
  DropDown d = layout_drop_down(form, bar, open_menu_);
  int back = display_settings[display::menu_back];
  int fore = display_settings[display::menu_fore];
  screen_.fill(d.left, d.top, d.width, d.height, ' ', fore, back);
  draw_box(screen_, d.left, d.top, d.width, d.height, fore, back);
  const MenuItem& top = *bar.menus()[static_cast<std::size_t>(open_menu_)];
  for (std::size_t r = 0; r < d.rows.size(); ++r) {
    int i = d.rows[r];
    const MenuItem& item = *top.items()[static_cast<std::size_t>(i)];
    int y = d.top + 1 + static_cast<int>(r);
    if (item.separator()) {
      screen_.put(d.left, y, glyph::tee_left, fore, back);
      for (int c = 1; c < d.width - 1; ++c) screen_.put(d.left + c, y, glyph::horizontal, fore, back);
      screen_.put(d.left + d.width - 1, y, glyph::tee_right, fore, back);
      continue;
    }
    bool selected = i == menu_item_;
    int b = selected ? display_settings[display::selected_back] : back;
    int f = selected ? display_settings[display::selected_fore] : item.enabled ? fore : 8;
    std::string plain = item.plain_caption();
    std::string shortcut = shortcut_text(item.shortcut);
    std::string line = " " + plain;
    line = fit_text(line, d.text_width - static_cast<int>(shortcut.size()) - 1) + shortcut + " ";
    screen_.write_text(d.left + 1, y, line, f, b);
    auto amp = item.caption.find('&');
    if (amp != std::string::npos && item.enabled && !selected)
      screen_.put(d.left + 2 + static_cast<int>(amp), y, static_cast<unsigned char>(plain[amp]),
                  display_settings[display::access_key_fore], b);
  }
}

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

// ---------------------------------------------------------------- screen

void Ui::hide_all_forms() { forms_hidden_ = true; }
void Ui::show_all_forms() { forms_hidden_ = false; }

void Ui::clear_screen() {
  screen_.clear(7, 0);
  backend_.present(screen_);
}

void Ui::set_mouse_pointer(int style) {
  mouse_pointer_ = style;
  backend_.set_mouse_pointer(style);
}

void Ui::run_suspended(const std::function<void()>& child) {
  backend_.suspend();
  try {
    child();
  } catch (...) {
    backend_.resume();
    throw;
  }
  backend_.resume();
}

// ---------------------------------------------------------------- boxes

// A message or input box stands apart from the program's forms: the control under it keeps
// the focus as far as the program can tell (no LostFocus when the box opens, no GotFocus when
// it closes), and has it back afterwards. The box's buttons close it by clearing its visible
// flag, so that no focus move is asked for on the way out either.
void Ui::run_box(Form& box) {
  Control* under = focused_;
  auto give_back = [&] {
    bool still_loaded = under != nullptr && under->form() != nullptr &&
                        std::find(forms_.begin(), forms_.end(), under->form()) != forms_.end();
    focused_ = still_loaded ? under : nullptr;
    unload(box);  // also when a handler ends the program from inside the box
  };
  load(box);
  focused_ = box.active_control;
  try {
    show_modal(box);
  } catch (...) {
    give_back();
    throw;
  }
  give_back();
}

int Ui::message_box(std::string_view text, int type, std::string_view title) {
  std::vector<std::string> lines = split_lines(text);
  struct ButtonSpec {
    const char* caption;
    int result;
    char letter;
  };
  std::vector<ButtonSpec> specs;
  if (type == box::ok_cancel)
    specs = {{"OK", box::ok, 'O'}, {"Cancel", box::cancel, 'C'}};
  else if (type == box::abort_retry_ignore)
    specs = {{"Abort", box::abort, 'A'}, {"Retry", box::retry, 'R'}, {"Ignore", box::ignore, 'I'}};
  else
    specs = {{"OK", box::ok, 'O'}};

  int buttons_width = 0;
  for (auto& s : specs) buttons_width += static_cast<int>(std::string_view(s.caption).size()) + 4 + 2;
  buttons_width -= 2;
  int inner = buttons_width;
  for (auto& l : lines) inner = std::max(inner, static_cast<int>(l.size()));
  inner = std::max(inner, static_cast<int>(title.size()) + 2);
  inner = std::min(inner, screen_width - 4);
  int width = inner + 4;
  int height = std::min(static_cast<int>(lines.size()), screen_height - 4) + 4;

  Form form("MessageBox", (screen_width - width) / 2, (screen_height - height) / 2, width, height);
  form.border_style = BorderStyle::single;
  form.shown_over_hidden_forms = true;
  form.caption = std::string(title);
  for (std::size_t i = 0; i < lines.size() && static_cast<int>(i) < height - 4; ++i) {
    auto& label = form.add<Label>("Line" + std::to_string(i + 1), 1, static_cast<int>(i), inner, 1);
    label.caption = lines[i];
  }
  int result = 0;
  // Clicks are queued; one that is still queued when the box has gone must not touch it.
  auto alive = std::make_shared<bool>(true);
  std::vector<CommandButton*> buttons;
  int x = 1 + (inner - buttons_width) / 2;
  for (std::size_t i = 0; i < specs.size(); ++i) {
    int w = static_cast<int>(std::string_view(specs[i].caption).size()) + 4;
    auto& b = form.add<CommandButton>(std::string("Button") + specs[i].caption, x, height - 3, w, 1,
                                      specs[i].caption);
    b.tab_index = static_cast<int>(i);
    b.is_default = i == 0;
    b.is_cancel = specs[i].result == box::cancel || type == box::ok_only;
    int value = specs[i].result;
    b.on_click = [&form, &result, value, alive] {
      if (!*alive) return;
      result = value;
      form.visible = false;  // closed quietly: see run_box
    };
    buttons.push_back(&b);
    x += w + 2;
  }
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    buttons[i]->on_key_down = [this, &buttons, &specs, i](int& code, int shift) {
      std::size_t n = buttons.size();
      if (code == key::left || code == key::right) {
        std::size_t next = code == key::left ? (i + n - 1) % n : (i + 1) % n;
        set_focus(*buttons[next]);
        code = 0;
        return;
      }
      (void)shift;
      for (std::size_t k = 0; k < n; ++k) {
        if (code == specs[k].letter) {
          post(buttons[k]->on_click);
          code = 0;
          return;
        }
      }
    };
  }
  form.active_control = buttons.front();
  run_box(form);
  *alive = false;
  return result == 0 ? specs.front().result : result;
}

std::string Ui::input_box(std::string_view prompt, std::string_view title,
                          std::string_view default_text) {
  std::vector<std::string> lines = split_lines(prompt);
  int inner = 50;
  for (auto& l : lines) inner = std::max(inner, static_cast<int>(l.size()));
  inner = std::min(inner, screen_width - 4);
  int width = inner + 4;
  int rows = static_cast<int>(lines.size());
  int height = rows + 7;
  Form form("InputBox", (screen_width - width) / 2, (screen_height - height) / 2, width, height);
  form.border_style = BorderStyle::single;
  form.shown_over_hidden_forms = true;
  form.caption = std::string(title);
  for (int i = 0; i < rows; ++i) {
    auto& label = form.add<Label>("Prompt" + std::to_string(i + 1), 1, i, inner, 1);
    label.caption = lines[static_cast<std::size_t>(i)];
  }
  auto& text = form.add<TextBox>("Text1", 1, rows, inner, 3);
  text.framed = true;
  text.set_text(std::string(default_text));
  text.tab_index = 0;
  bool accepted = false;
  auto alive = std::make_shared<bool>(true);
  auto& ok = form.add<CommandButton>("OK", inner / 2 - 9, rows + 3, 8, 1, "OK");
  ok.is_default = true;
  ok.tab_index = 1;
  ok.on_click = [&form, &accepted, alive] {
    if (!*alive) return;
    accepted = true;
    form.visible = false;
  };
  auto& cancel = form.add<CommandButton>("Cancel", inner / 2 + 1, rows + 3, 10, 1, "Cancel");
  cancel.is_cancel = true;
  cancel.tab_index = 2;
  cancel.on_click = [&form, alive] {
    if (*alive) form.visible = false;
  };
  form.active_control = &text;
  run_box(form);
  *alive = false;
  return accepted ? text.text : std::string();
}

}  // namespace forms
