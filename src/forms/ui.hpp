#pragma once
// The toolkit's event loop and window manager: the loaded forms and their order, the focus,
// modal forms, the menu bar in use, timers, message and input boxes, and the screen they are
// drawn on.
//
// The rules of the loop:
// - One pull point. The main loop, every show_modal and do_events() take their work from
//   next_event() (the menus are tracked in its dispatch, with no loop of their own), in a
//   fixed order: queued actions (clicks, menu picks, post()), queued focus events, then turns
//   of input and timers. A pass takes the pending input (in a waiting loop one event, waited
//   for until the next timer is due; in do_events() all that is ready) and then fires each due
//   timer once, so a slow timer never starves a key and one do_events() call always ends.
// - Dispatch in phases: menu shortcuts and Alt+letter first (not while a long operation is
//   open), then KeyDown to the focused control, its own behaviour unless the code was zeroed,
//   KeyPress to that same control, KeyUp to the control that has the focus by then, and last
//   the form's default (Enter) and cancel (Esc) buttons.
// - Clicks, however made (mouse, Enter or Space on a button, default and cancel buttons, a
//   message box letter), are queued clicks of their control, dropped when its form has been
//   unloaded or the control is no longer usable by the time they run.
// - After every handler (input event, queued action, focus event, timer) a focused control
//   that has been hidden or disabled hands the focus on.
// - Modality follows the modal stack: only the modal top and what is shown above it take
//   input; a form shown meanwhile goes just under the modal top.
// - Drawing is separate: the screen is drawn and shown when the loop waits for input, and at
//   most every redraw_interval inside do_events(). While more input is waiting already (a burst
//   of keys) the loop takes it first and shows the screen once after the burst, or every
//   burst_redraw_interval while the burst lasts.
#include <array>
#include <chrono>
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

class LongOperation;

class Ui : public ScreenAccess {
 public:
  explicit Ui(Backend& backend);
  ~Ui() override;
  Backend& backend() { return backend_; }

  // Forms. A loaded form is known to the toolkit but hidden until shown. Its timers, and those
  // of controls added to it later, tick while it is loaded, shown or not.
  void load(Form& form);
  void unload(Form& form);
  // Shows the form on top and gives it the focus; while a modal form is up, the form goes just
  // under the modal top instead, takes no input and does not take the focus until the modal
  // form has closed.
  void show(Form& form);
  void hide(Form& form);
  // Shows the form and runs the loop until it is hidden; gives what end_modal() said, or 0
  // when the form was hidden another way. The previously active form and its focused control
  // get the focus back afterwards, unless a form shown meanwhile takes it.
  int show_modal(Form& form);
  // Hides the form; a show_modal() of it returns `result`.
  void end_modal(Form& form, int result);
  bool is_modal_open() const { return !modal_stack_.empty(); }
  Form* active_form() const;

  // Focus. The change takes effect at once for key routing; its LostFocus and GotFocus events
  // run after the running handler returns, in the order asked.
  void set_focus(Control& control);
  Control* focused() const { return focused_; }

  // The main loop: handles events until the program ends (by an exception out of a handler,
  // such as the exit report's).
  [[noreturn]] void run();
  // Handles what is pending once and returns without waiting: queued actions and focus events,
  // the input that is ready (looked for at most every poll_interval), each due timer once.
  // Notices a stop signal at once (os::Interrupted).
  void do_events();
  // Queues an action to run from the loop (a menu pick).
  void post(std::function<void()> action);
  // Queues a click of the control: its Click runs from the loop unless, by then, its form has
  // been unloaded or the control is not usable or takes no input (under a modal form).
  void post_click(Control& control);
  // Queues an input event, handled as if the back end had delivered it (a wheel notch over the
  // page text turned into the page list's Down key).
  void post_input(InputEvent event);

  // Whether a LongOperation scope is open: menus and their shortcuts are inert meanwhile.
  bool long_operation_open() const { return long_operations_ > 0; }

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

  // The menu bar's open menu: its index, or -1 when none is open.
  int open_menu() const { return open_menu_; }

  // How often do_events() looks at the back end for input and redraws, at most.
  std::chrono::nanoseconds poll_interval = std::chrono::milliseconds(4);
  std::chrono::nanoseconds redraw_interval = std::chrono::milliseconds(30);
  // How long a burst of waiting input may keep the screen from being shown, at most.
  std::chrono::nanoseconds burst_redraw_interval = std::chrono::milliseconds(50);

 private:
  friend class LongOperation;
  friend class Form;

  struct FocusEvent {
    Control* control;
    bool got;
  };
  // A queued action, or a queued click of `click` (then `action` is empty).
  struct Posted {
    std::function<void()> action;
    Control* click = nullptr;
  };
  struct ModalFrame {
    Form* form = nullptr;
    Control* saved_focus = nullptr;  // cleared when its form is unloaded
    std::optional<int> result;
    bool quiet = false;  // a box: no focus events on the way in or out
  };
  struct TimerSlot {
    Timer* timer;
    Instant due = Instant::max();  // while armed
    bool armed = false;
    int armed_interval = 0;
    bool fired_this_pass = false;
    bool running = false;
  };
  enum class Turn { input, timers };
  class Watch;

  // Forms, their order and the modal stack.
  bool is_loaded(const Form* form) const;
  void control_added(Control& control);
  void add_timers_of(Control& control);
  void forget(Control& control);
  int run_modal(Form& form, bool quiet);
  void close_quietly(Form& form);
  bool accepts_input(const Form& form) const;
  Control* preferred_control(Form& form) const;
  // The focus.
  void hand_on_focus();
  void move_focus_in_form(bool backwards);

  // The loop: its pull point, the queues it runs, the timers and the trace.
  bool next_event(bool blocking);
  bool run_posted();
  bool deliver_focus_event();
  void flush_focus_events();
  void take_input(bool blocking);
  bool fire_next_timer();
  void start_timer_turn();
  void sync_timers(Instant now);
  std::optional<Instant> next_timer_due() const;
  bool timer_due(Instant now) const;
  bool hold_screen_for_input(Instant now);
  void note(const Control& control, std::string_view event, std::optional<int> value = {});

  // Input dispatch.
  void dispatch(const InputEvent& event);
  void dispatch_key(const KeyEvent& key);
  void dispatch_mouse(const MouseEvent& mouse);
  void dispatch_wheel(const MouseEvent& mouse);
  Control* hit(int col, int row, Form*& form_out) const;

  // The menu bar in use and its open menu.
  MenuBar* active_menu_bar() const;
  bool menu_key(const KeyEvent& key);
  bool menu_shortcut(const KeyEvent& key);
  bool menu_mouse(const MouseEvent& mouse);
  void open_menu_at(int index);
  void close_menu();
  void pick_menu_item(MenuItem& item);
  void move_menu_selection(int step);
  void pick_by_access_character(MenuItem& menu, int ch);
  void draw_menu_bar(const Form& form);
  void draw_drop_down(const Form& form);

  // Message and input boxes.
  int run_box(Form& box);

  // Drawing.
  void render();
  void present();

  Backend& backend_;
  Screen screen_;
  std::vector<Form*> forms_;  // load order; z-order is `order_`
  std::vector<Form*> order_;  // shown forms, bottom first
  std::vector<ModalFrame> modal_stack_;
  Control* focused_ = nullptr;
  std::vector<Control*> watched_;  // controls a dispatch in progress works with; see Watch
  std::deque<Posted> posted_;
  std::deque<FocusEvent> focus_events_;
  std::deque<InputEvent> posted_input_;
  std::vector<TimerSlot> timers_;
  Turn turn_ = Turn::input;
  bool may_poll_ = false;  // do_events(): the back end may be asked for input in this call
  int long_operations_ = 0;
  Control* pressed_ = nullptr;
  int pressed_button_ = 0;
  bool forms_hidden_ = false;
  int mouse_pointer_ = 0;
  int open_menu_ = -1;
  int menu_item_ = -1;
  Instant last_poll_{};
  Instant last_redraw_{};
  std::optional<Instant> held_since_;  // the screen is held back for waiting input since then
};

// A long operation that runs inside one handler and calls do_events() (a search over thousands
// of pages, a whole-book output, a copy). While any such scope is open (they nest), menus and
// their shortcuts are inert: F-key shortcuts, Alt+letter, presses on the menu bar and a
// drop-down (closed when the scope opens) do nothing, and the key or press goes on to the
// focused control or the control under the mouse as if there were no menu bar, where the
// operation's own handlers can take it as a stop request. So nothing can switch books or start
// a second long operation from inside the first. Everything else keeps working: keys, buttons
// (a stop button), default and cancel buttons, modal forms shown from inside (a result bar).
class LongOperation {
 public:
  explicit LongOperation(Ui& ui);
  ~LongOperation();
  LongOperation(const LongOperation&) = delete;
  LongOperation& operator=(const LongOperation&) = delete;

 private:
  Ui& ui_;
};

}  // namespace forms
