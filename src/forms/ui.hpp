#pragma once
// The toolkit's event loop and window manager: the loaded forms and their order, the focus,
// modal forms, the menu bar in use, timers, message and input boxes, and the screen they are
// drawn on. Every wait for input goes through one pull point, next_event(), in a fixed order:
// queued toolkit actions, queued focus events, due timers, then the back end's input.
#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/backend.hpp"
#include "forms/form.hpp"
#include "forms/screen_access.hpp"

namespace forms {

// Message box types and the buttons they answer with.
namespace box {
inline constexpr int ok_only = 0;
inline constexpr int ok_cancel = 1;
inline constexpr int abort_retry_ignore = 2;
inline constexpr int ok = 1;
inline constexpr int cancel = 2;
inline constexpr int abort = 3;
inline constexpr int retry = 4;
inline constexpr int ignore = 5;
}  // namespace box

// Indexes of the display settings that the colour schemes set.
namespace display {
inline constexpr int access_key_fore = 0;
inline constexpr int menu_back = 9;
inline constexpr int menu_fore = 10;
inline constexpr int selected_back = 11;
inline constexpr int selected_fore = 12;
inline constexpr int three_d = 15;
}  // namespace display

class Ui : public ScreenAccess {
 public:
  explicit Ui(Backend& backend);
  ~Ui() override;
  Backend& backend() { return backend_; }

  // Forms. A loaded form is known to the toolkit but hidden until shown.
  void load(Form& form);
  void unload(Form& form);
  void show(Form& form);
  void hide(Form& form);
  // Shows the form and runs the loop until it is hidden; the previously active form and its
  // focused control get the focus back afterwards.
  void show_modal(Form& form);
  bool is_modal_open() const { return !modal_stack_.empty(); }
  Form* active_form() const;

  // Focus. The change takes effect at once for key routing; its LostFocus and GotFocus events
  // run after the running handler returns, in the order asked.
  void set_focus(Control& control);
  Control* focused() const { return focused_; }

  // The main loop: handles events until the program ends (by an exception out of a handler,
  // such as the exit report's).
  [[noreturn]] void run();
  // Handles what is pending and returns without waiting.
  void do_events();
  // Queues an action to run from the loop (a click fired by a key, a menu pick).
  void post(std::function<void()> action);

  // Boxes.
  int message_box(std::string_view text, int type = box::ok_only, std::string_view title = {});
  std::string input_box(std::string_view prompt, std::string_view title,
                        std::string_view default_text);

  // The whole screen.
  void hide_all_forms();
  void show_all_forms();
  bool forms_hidden() const { return forms_hidden_; }
  void clear_screen();
  void set_mouse_pointer(int style);
  int mouse_pointer() const { return mouse_pointer_; }
  std::array<int, 16> display_settings{};

  // Runs another program with the terminal handed over to it.
  void run_suspended(const std::function<void()>& child);

  // Draws every shown form into the screen buffer and hands it to the back end.
  void refresh();
  // Draws every shown form into the screen buffer without showing it yet (before code works
  // on the cells directly).
  void render_now() { render(); }

  // ScreenAccess: direct cells and keys for the region editor.
  Screen& screen() override { return screen_; }
  KeyEvent read_key() override;

  // A trace of toolkit events ("List1.KeyDown 40", "List3.GotFocus"), kept when enabled.
  bool tracing = false;
  std::vector<std::string> trace;

  // The menu bar state, for drawing and tests.
  int open_menu() const { return open_menu_; }
  int menu_selection() const { return menu_item_; }

  // How often do_events() looks at the back end for input and redraws, at most.
  std::chrono::nanoseconds poll_interval = std::chrono::milliseconds(4);
  std::chrono::nanoseconds redraw_interval = std::chrono::milliseconds(30);

 private:
  struct FocusEvent {
    Control* control;
    bool got;
  };

  bool pump(bool blocking);
  bool run_pending();
  bool deliver_focus_event();
  void run_box(Form& box);
  bool run_queued();
  bool fire_due_timer();
  std::optional<Instant> next_timer_due();
  void dispatch(const InputEvent& event);
  void dispatch_key(const KeyEvent& key);
  void dispatch_mouse(const MouseEvent& mouse);
  bool menu_key(const KeyEvent& key);
  bool menu_shortcut(const KeyEvent& key);
  bool menu_mouse(const MouseEvent& mouse);
  void open_menu_at(int index);
  void close_menu();
  void pick_menu_item(MenuItem& item);
  void move_menu_selection(int step);
  void move_focus_in_form(bool backwards);
  void flush_focus_events();
  bool accepts_input(const Form& form) const;
  Control* hit(int col, int row, Form*& form_out) const;
  void render();
  void draw_menu_bar(const Form& form);
  void draw_drop_down(const Form& form);
  void note(const Control& control, std::string_view event, int value = -1);
  void forget(Control& control);
  MenuBar* active_menu_bar() const;

  Backend& backend_;
  Screen screen_;
  std::vector<Form*> forms_;  // load order; z-order is `order_`
  std::vector<Form*> order_;  // shown forms, bottom first
  std::vector<Form*> modal_stack_;
  Control* focused_ = nullptr;
  std::deque<std::function<void()>> posted_;
  std::deque<FocusEvent> focus_events_;
  std::vector<std::pair<Timer*, Instant>> timer_due_;
  Control* pressed_ = nullptr;
  int pressed_button_ = 0;
  bool forms_hidden_ = false;
  int mouse_pointer_ = 0;
  int open_menu_ = -1;
  int menu_item_ = -1;
  Instant last_poll_{};
  Instant last_redraw_{};
};

}  // namespace forms
