#pragma once
// A form: a window of the toolkit at a screen position, with an optional border and caption,
// an optional menu bar on its first row, and the controls it holds.
#include <memory>
#include <string>

#include "forms/control.hpp"
#include "forms/menu.hpp"

namespace forms {

class Ui;

enum class BorderStyle { none, single, sizable };

class Form : public Control {
 public:
  Form(std::string name, int left, int top, int width, int height);
  // A form that is still loaded when it goes is unloaded first.
  ~Form() override;

  BorderStyle border_style = BorderStyle::none;
  // Message and input boxes show even while all forms are hidden for a command run.
  bool shown_over_hidden_forms = false;

  // The menu bar, created on first use; a form with one gives it its first row.
  MenuBar& menu_bar();
  bool has_menu_bar() const { return menu_bar_ != nullptr; }
  const MenuBar* menu_bar_if_any() const { return menu_bar_.get(); }

  // The control that has (or last had) the focus in this form.
  Control* active_control = nullptr;

  // Timers of this form (they are its children too).
  std::vector<Timer*> timers() const;

  int client_left_offset() const override;
  int client_top_offset() const override;
  void draw(Screen& screen) const override;

  // Focusable, shown controls in tab order.
  std::vector<Control*> tab_order() const;
  CommandButton* default_button() const;
  CommandButton* cancel_button() const;

 private:
  friend class Ui;
  friend class Control;
  // A control was added somewhere in this form: the toolkit that has it loaded learns of its
  // timers.
  void control_added(Control& control);
  std::unique_ptr<MenuBar> menu_bar_;
  Ui* loaded_in_ = nullptr;
};

}  // namespace forms
