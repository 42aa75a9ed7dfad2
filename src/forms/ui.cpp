// The window manager's side of the toolkit: the loaded forms and their order, the modal stack,
// the focus and how it moves, and the calls that hand the terminal to another program.
#include "forms/ui.hpp"

#include <algorithm>

namespace forms {

namespace {

bool is_within(const Control* c, const Control& ancestor) {
  for (; c != nullptr; c = c->parent())
    if (c == &ancestor) return true;
  return false;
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

// ---------------------------------------------------------------- modal forms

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

// ---------------------------------------------------------------- the terminal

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
