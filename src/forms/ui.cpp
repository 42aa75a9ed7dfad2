#include "forms/ui.hpp"

#include <algorithm>

#include "forms/keys.hpp"
#include "os/signals.hpp"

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

bool is_within(const Control* c, const Control& ancestor) {
  for (; c != nullptr; c = c->parent())
    if (c == &ancestor) return true;
  return false;
}

std::chrono::milliseconds timer_interval(const Timer& t) {
  return std::chrono::milliseconds(std::max(1, t.interval));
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

Ui::Ui(Backend& backend) : backend_(backend) {
  // The toolkit's own defaults; the colour schemes set these again.
  display_settings[display::access_key_fore] = 15;
  display_settings[display::menu_back] = 7;
  display_settings[display::menu_fore] = 0;
  display_settings[display::selected_back] = 4;
  display_settings[display::selected_fore] = 14;
  display_settings[display::three_d] = -1;
}

Ui::~Ui() {
  for (Form* f : forms_) f->loaded_in_ = nullptr;
}

// ---------------------------------------------------------------- forms

bool Ui::is_loaded(const Form* form) const {
  return form != nullptr && std::find(forms_.begin(), forms_.end(), form) != forms_.end();
}

void Ui::load(Form& form) {
  if (is_loaded(&form)) return;
  forms_.push_back(&form);
  form.loaded_in_ = this;
  add_timers_of(form);
}

void Ui::control_added(Control& control) { add_timers_of(control); }

void Ui::add_timers_of(Control& control) {
  if (auto* t = dynamic_cast<Timer*>(&control)) {
    bool known = std::any_of(timers_.begin(), timers_.end(),
                             [&](const TimerSlot& s) { return s.timer == t; });
    if (!known) timers_.push_back(TimerSlot{t});
  }
  for (auto& child : control.children()) add_timers_of(*child);
}

void Ui::forget(Control& control) {
  if (pressed_ != nullptr && is_within(pressed_, control)) pressed_ = nullptr;
  for (Control*& w : watched_)
    if (is_within(w, control)) w = nullptr;
  for (ModalFrame& m : modal_stack_)
    if (is_within(m.saved_focus, control)) m.saved_focus = nullptr;
  std::erase_if(focus_events_, [&](const FocusEvent& e) { return is_within(e.control, control); });
  std::erase_if(posted_, [&](const Posted& p) { return is_within(p.click, control); });
  std::erase_if(timers_, [&](const TimerSlot& t) { return is_within(t.timer, control); });
  if (focused_ != nullptr && is_within(focused_, control)) focused_ = nullptr;
}

void Ui::unload(Form& form) {
  hide(form);
  forget(form);
  std::erase(forms_, &form);
  form.loaded_in_ = nullptr;
}

Control* Ui::preferred_control(Form& form) const {
  Control* c = form.active_control;
  if (c != nullptr && c->usable() && c->focusable()) return c;
  auto order = form.tab_order();
  return order.empty() ? nullptr : order.front();
}

void Ui::show(Form& form) {
  load(form);
  form.visible = true;
  std::erase(order_, &form);
  // While a modal form is up, a form shown by code goes just under the modal top (set_focus
  // below then only notes its control for later).
  auto at = order_.end();
  if (!modal_stack_.empty() && modal_stack_.back().form != &form)
    at = std::find(order_.begin(), order_.end(), modal_stack_.back().form);
  order_.insert(at, &form);
  if (focused_ != nullptr && is_within(focused_, form)) return;
  if (Control* target = preferred_control(form)) set_focus(*target);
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

// A box leaves without a focus move: see run_box.
void Ui::close_quietly(Form& form) {
  form.visible = false;
  std::erase(order_, &form);
  if (open_menu_ >= 0 && active_menu_bar() == nullptr) close_menu();
  if (focused_ != nullptr && is_within(focused_, form)) focused_ = nullptr;
}

int Ui::show_modal(Form& form) { return run_modal(form, false); }

int Ui::run_modal(Form& form, bool quiet) {
  // The frame comes off the stack however the loop is left (a handler may end the program
  // from inside a modal form by an exception); a box gives the focus back quietly then too.
  struct PopFrame {
    Ui& ui;
    std::size_t depth;
    ModalFrame frame{};
    ~PopFrame() {
      frame = ui.modal_stack_[depth];
      ui.modal_stack_.erase(ui.modal_stack_.begin() + static_cast<std::ptrdiff_t>(depth),
                            ui.modal_stack_.end());
      if (frame.quiet) ui.focused_ = frame.saved_focus;
    }
  };
  ModalFrame done;
  {
    PopFrame guard{*this, modal_stack_.size()};
    modal_stack_.push_back(ModalFrame{&form, focused_, std::nullopt, quiet});
    if (quiet) {
      load(form);
      form.visible = true;
      std::erase(order_, &form);
      order_.push_back(&form);
      focused_ = form.active_control;
    } else {
      show(form);
    }
    while (form.visible) next_event(true);
    done = modal_stack_[guard.depth];
  }
  if (!quiet) {
    // Back to the control that had the focus (or the one its form was told to focus since),
    // unless a form shown meanwhile is now on top: it takes the focus its show() asked for.
    Control* saved = done.saved_focus;
    Form* top = nullptr;
    for (auto it = order_.rbegin(); it != order_.rend() && top == nullptr; ++it)
      if (accepts_input(**it)) top = *it;
    Control* back = nullptr;
    if (top != nullptr && (saved == nullptr || saved->form() != top)) back = preferred_control(*top);
    if (back == nullptr && saved != nullptr && saved->form() != nullptr) {
      back = saved->form()->active_control;
      if (back == nullptr || !back->usable()) back = saved;
    }
    if (back != nullptr && back != focused_ && back->usable() && back->form() != nullptr &&
        accepts_input(*back->form()))
      set_focus(*back);
  }
  return done.result.value_or(0);
}

void Ui::end_modal(Form& form, int result) {
  for (auto it = modal_stack_.rbegin(); it != modal_stack_.rend(); ++it) {
    if (it->form != &form) continue;
    it->result = result;
    if (it->quiet) {
      close_quietly(form);
      return;
    }
    break;
  }
  hide(form);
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

// Only the modal top and the forms above it take input; a hidden modal top (its handler still
// running after it hid itself) leaves every shown form open to input.
bool Ui::accepts_input(const Form& form) const {
  if (modal_stack_.empty()) return true;
  const Form* top = modal_stack_.back().form;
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
  auto handler = e.got ? e.control->on_got_focus : e.control->on_lost_focus;
  if (handler) handler();
  return true;
}

void Ui::flush_focus_events() {
  while (deliver_focus_event()) {
  }
}

// A focused control that has been hidden or disabled hands the focus on: to the first control
// of its form in tab order, or else to the top form that takes input.
void Ui::hand_on_focus() {
  if (focused_ == nullptr || focused_->usable()) return;
  Control* target = nullptr;
  if (Form* f = focused_->form(); f != nullptr && f->visible && accepts_input(*f)) {
    auto order = f->tab_order();
    if (!order.empty()) target = order.front();
  }
  for (auto it = order_.rbegin(); it != order_.rend() && target == nullptr; ++it)
    if ((*it)->visible && accepts_input(**it)) target = preferred_control(**it);
  if (target != nullptr && target != focused_) set_focus(*target);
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

void Ui::post(std::function<void()> action) { posted_.push_back(Posted{std::move(action)}); }

void Ui::post_click(Control& control) { posted_.push_back(Posted{{}, &control}); }

void Ui::post_input(InputEvent event) { posted_input_.push_back(event); }

bool Ui::run_posted() {
  if (posted_.empty()) return false;
  Posted p = std::move(posted_.front());
  posted_.pop_front();
  if (Control* c = p.click) {
    if (!c->on_click || !c->usable() || c->form() == nullptr || !accepts_input(*c->form()))
      return true;
    note(*c, "Click");
    auto handler = c->on_click;
    handler();
  } else if (p.action) {
    p.action();
  }
  return true;
}

void Ui::sync_timers(Instant now) {
  for (TimerSlot& slot : timers_) {
    const Timer& t = *slot.timer;
    if (!t.enabled) {
      slot.armed = false;
    } else if (!slot.armed || slot.armed_interval != t.interval) {
      slot.armed = true;
      slot.armed_interval = t.interval;
      slot.due = now + timer_interval(t);
    }
  }
}

bool Ui::timer_due(Instant now) const {
  return std::any_of(timers_.begin(), timers_.end(), [&](const TimerSlot& s) {
    return s.armed && !s.running && s.due <= now;
  });
}

std::optional<Instant> Ui::next_timer_due() const {
  std::optional<Instant> next;
  for (const TimerSlot& s : timers_)
    if (s.armed && !s.running && (!next || s.due < *next)) next = s.due;
  return next;
}

void Ui::start_timer_turn() {
  turn_ = Turn::timers;
  for (TimerSlot& s : timers_) s.fired_this_pass = false;
}

// Fires the next due timer that has not fired in this pass.
bool Ui::fire_next_timer() {
  if (timers_.empty()) return false;
  Instant now = backend_.now();
  sync_timers(now);
  for (TimerSlot& slot : timers_) {
    if (!slot.armed || slot.fired_this_pass || slot.running || now < slot.due) continue;
    Timer* timer = slot.timer;
    slot.fired_this_pass = true;
    slot.due = now + timer_interval(*timer);
    slot.running = true;
    struct Done {
      Ui& ui;
      Timer* timer;
      ~Done() {
        for (TimerSlot& s : ui.timers_)
          if (s.timer == timer) s.running = false;
      }
    } done{*this, timer};
    note(*timer, "Timer");
    auto handler = timer->on_timer;
    if (handler) handler();
    return true;
  }
  return false;
}

// The input turn. Waiting (the main loop, show_modal): one event, waited for until the next
// timer is due, or only what is ready when one is due already; then the timers' turn.
// do_events(): every event that is ready, then the timers' turn.
void Ui::take_input(bool blocking) {
  if (!posted_input_.empty()) {
    InputEvent event = posted_input_.front();
    posted_input_.pop_front();
    if (blocking) start_timer_turn();
    dispatch(event);
    return;
  }
  if (blocking) {
    Instant now = backend_.now();
    sync_timers(now);
    refresh();
    std::optional<InputEvent> event =
        timer_due(now) ? backend_.ready_input() : backend_.wait_input(next_timer_due());
    start_timer_turn();
    if (event) dispatch(*event);
    return;
  }
  if (may_poll_) {
    if (auto event = backend_.poll_input()) {
      dispatch(*event);
      return;
    }
  }
  start_timer_turn();
}

// The one pull point: one piece of work in the fixed order (queued actions, queued focus
// events, then the turns of input and timers), followed by the focus hand-on. Without
// blocking it gives false at the end of a pass, when the timers have had their turn.
bool Ui::next_event(bool blocking) {
  hand_on_focus();
  bool did = run_posted() || deliver_focus_event();
  if (!did && turn_ == Turn::timers) {
    did = fire_next_timer();
    if (!did) {
      turn_ = Turn::input;
      if (!blocking) return false;
    }
  }
  if (!did) take_input(blocking);
  hand_on_focus();
  return true;
}

void Ui::run() {
  for (;;) next_event(true);
}

void Ui::do_events() {
  os::check_stop();
  Instant now = backend_.now();
  bool outer_may_poll = may_poll_;
  may_poll_ = backend_.polling_is_cheap() || now - last_poll_ >= poll_interval;
  if (may_poll_) last_poll_ = now;
  try {
    while (next_event(false)) {
    }
  } catch (...) {
    may_poll_ = outer_may_poll;
    throw;
  }
  may_poll_ = outer_may_poll;
  if (backend_.now() - last_redraw_ >= redraw_interval) refresh();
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

void Ui::note(const Control& control, std::string_view event, std::optional<int> value) {
  if (!tracing) return;
  std::string line = control.name() + "." + std::string(event);
  if (value) line += " " + std::to_string(*value);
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

// ---------------------------------------------------------------- drawing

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

// ---------------------------------------------------------------- long operations

LongOperation::LongOperation(Ui& ui) : ui_(ui) {
  ++ui_.long_operations_;
  ui_.close_menu();
}

LongOperation::~LongOperation() { --ui_.long_operations_; }

}  // namespace forms
