/*
 * Answers the toolkit's questions about a form by walking its tree of controls: its timers, its
 * tab order and the buttons for Enter and Esc. Each walk starts afresh, so changes to visible,
 * enabled or tab_index count from the next call. While loaded, a form also reports added controls
 * to its toolkit, and its destructor unloads it.
 */
#include "forms/form.hpp"

#include <algorithm>

#include "forms/ui.hpp"

namespace forms {

Form::Form(std::string name, int left_, int top_, int width_, int height_)
    : Control(std::move(name), left_, top_, width_, height_) {
  visible = false;
}

Form::~Form() {
  // Control's destructor frees the children only after this body, so they still exist during the
  // unload.
  if (loaded_in_ != nullptr) loaded_in_->unload(*this);
}

void Form::control_added(Control& control) {
  if (loaded_in_ != nullptr) loaded_in_->control_added(control);
}

MenuBar& Form::menu_bar() {
  // The first call also moves the client area down a row, since client_top_offset() counts the
  // bar: 2 with a border, 1 without.
  if (!menu_bar_) menu_bar_ = std::make_unique<MenuBar>();
  return *menu_bar_;
}

int Form::client_left_offset() const { return border_style == BorderStyle::none ? 0 : 1; }

int Form::client_top_offset() const {
  return (border_style == BorderStyle::none ? 0 : 1) + (menu_bar_ ? 1 : 0);
}

void Form::draw(Screen& screen) const {
  screen.fill(left, top, width, height, ' ', fore_colour, back_colour);
  if (border_style != BorderStyle::none)
    draw_box(screen, left, top, width, height, fore_colour, back_colour, caption);
  draw_children(screen);
}

namespace {
void collect_timers(const Control& c, std::vector<Timer*>& out) {
  for (auto& child : c.children()) {
    if (auto* t = dynamic_cast<Timer*>(child.get())) out.push_back(t);
    collect_timers(*child, out);
  }
}

void collect_focusable(const Control& c, std::vector<Control*>& out) {
  for (auto& child : c.children()) {
    if (child->focusable() && child->tab_stop && child->usable()) out.push_back(child.get());
    collect_focusable(*child, out);
  }
}

template <class Pred>
CommandButton* find_button(const Control& c, Pred pred) {
  // Depth first, so the earliest match in tree order wins when several buttons qualify.
  for (auto& child : c.children()) {
    if (auto* b = dynamic_cast<CommandButton*>(child.get()); b && pred(*b)) return b;
    if (auto* b = find_button(*child, pred)) return b;
  }
  return nullptr;
}
}  // namespace

std::vector<Timer*> Form::timers() const {
  std::vector<Timer*> out;
  collect_timers(*this, out);
  return out;
}

std::vector<Control*> Form::tab_order() const {
  std::vector<Control*> out;
  collect_focusable(*this, out);
  // Stable, so equal indexes keep tree order: A, B, C with 1, 0, 0 give B, C, A.
  std::stable_sort(out.begin(), out.end(),
                   [](const Control* a, const Control* b) { return a->tab_index < b->tab_index; });
  return out;
}

CommandButton* Form::default_button() const {
  return find_button(*this, [](const CommandButton& b) { return b.is_default && b.usable(); });
}

CommandButton* Form::cancel_button() const {
  return find_button(*this, [](const CommandButton& b) { return b.is_cancel && b.usable(); });
}

}  // namespace forms
