#pragma once
// Controls of the character-mode forms toolkit. A control has a name, a place in its container
// (in character cells), colours, a caption, the state code reads and writes, and the events the
// program's handlers hang on it. Drawing is separate from state: the toolkit redraws every
// visible form into the screen buffer before it shows the screen.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "forms/screen.hpp"

namespace os {
class Directory;
}

namespace forms {

class Ui;
class Form;

enum class Align { left, right, centre };

class Control {
 public:
  Control(std::string name, int left, int top, int width, int height);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& name() const { return name_; }

  // Geometry relative to the container's client area.
  int left = 0;
  int top = 0;
  int width = 1;
  int height = 1;
  bool visible = true;
  bool enabled = true;
  int fore_colour = 0;
  int back_colour = 7;
  std::string caption;  // code page 850
  int tab_index = 0;
  bool tab_stop = true;

  // Events, under the names the program uses. Key handlers may zero the code (KeyDown) or the
  // character (KeyPress) to cancel the control's own behaviour.
  std::function<void()> on_click;
  std::function<void()> on_got_focus;
  std::function<void()> on_lost_focus;
  std::function<void(int& code, int shift)> on_key_down;
  std::function<void(int& ch)> on_key_press;
  std::function<void(int& code, int shift)> on_key_up;
  std::function<void(int button, int shift, int x, int y)> on_mouse_down;
  std::function<void(int button, int shift, int x, int y)> on_mouse_up;
  // A wheel notch over the control: -1 away from the user, +1 towards the user. A handler
  // replaces the control's own behaviour (a list moves its selection); a notch over a control
  // with neither goes to its containers.
  std::function<void(int direction)> on_mouse_wheel;

  // Containment. Children are owned by their container.
  template <class T, class... Args>
  T& add(Args&&... args) {
    auto child = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *child;
    adopt(std::move(child));
    return ref;
  }
  Control* parent() const { return parent_; }
  Form* form() const;
  const std::vector<std::unique_ptr<Control>>& children() const { return children_; }
  Control* find(std::string_view name);

  // Visible and enabled here and in every container up to the form.
  bool shown() const;
  bool usable() const;

  // Screen position of the control's top-left cell and of its client area.
  int screen_left() const;
  int screen_top() const;
  virtual int client_left_offset() const { return 0; }
  virtual int client_top_offset() const { return 0; }
  int client_screen_left() const { return screen_left() + client_left_offset(); }
  int client_screen_top() const { return screen_top() + client_top_offset(); }

  virtual bool focusable() const { return false; }

  // Drawing at the control's screen position, clipped by the caller's rectangle.
  virtual void draw(Screen& screen) const;

  // The control's own behaviour. Each returns true when it used the key or the press.
  virtual bool default_key_down(Ui& ui, int code, int shift);
  virtual bool default_key_press(Ui& ui, int ch);
  virtual void default_mouse_down(Ui& ui, int button, int x, int y);
  virtual bool default_mouse_wheel(Ui& ui, int direction);

  // Where the text cursor stands while the control has the focus (screen cell), if anywhere.
  virtual bool cursor_position(int& col, int& row) const;

 protected:
  void draw_children(Screen& screen) const;
  // The colours of selected text, as the display settings of the toolkit that has the form
  // loaded give them; the control's own colours swapped when the form is not loaded.
  void selected_colours(int& fore, int& back) const;

 private:
  void adopt(std::unique_ptr<Control> child);
  std::string name_;
  Control* parent_ = nullptr;
  std::vector<std::unique_ptr<Control>> children_;
};

class Label : public Control {
 public:
  Label(std::string name, int left, int top, int width, int height = 1,
        Align align = Align::left);
  Align align;
  // In a label of several rows a carriage return in the caption starts the next row; a
  // one-row label shows every character as it is (a page line may hold character 13).
  void draw(Screen& screen) const override;
};

// A frame draws a single-line border with its caption in the top edge and holds controls
// inside the border.
class Frame : public Control {
 public:
  Frame(std::string name, int left, int top, int width, int height);
  bool border = true;
  int client_left_offset() const override { return border ? 1 : 0; }
  int client_top_offset() const override { return border ? 1 : 0; }
  void draw(Screen& screen) const override;
};

// A list box holds its entries (stored), or makes them on demand from a label function for
// lists of millions of entries (the page list of a long chapter): count(), item(), text(),
// drawing, key movement and the digit selection work alike, and an on-demand list keeps no
// entries, so its memory does not grow with its count.
class ListBox : public Control {
 public:
  ListBox(std::string name, int left, int top, int width, int height);
  bool sorted = false;  // stored entries only: add_item keeps them in order
  // A list that floats over other controls draws a single-line border inside its size.
  bool border = false;
  int client_left_offset() const override { return border ? 1 : 0; }
  int client_top_offset() const override { return border ? 1 : 0; }
  int rows() const { return std::max(1, border ? height - 2 : height); }

  using EntryLabel = std::function<std::string(int index)>;
  // The first index at or after `from` whose entry begins with the character `ch` (code page
  // 850, letters compared without case), or -1.
  using FindFrom = std::function<int(int from, int ch)>;

  int count() const { return on_demand() ? demand_count_ : static_cast<int>(items_.size()); }
  std::string item(int index) const;  // empty out of range
  std::string text() const;           // the selected entry, or empty
  // Stored entries. On an on-demand list add_item and remove_item are programming errors and
  // throw std::logic_error; clear() always leaves an empty stored list.
  void add_item(std::string entry);
  // Replaces every entry at once (a sorted list sorts them, equal entries in the order given):
  // what add_item in a loop gives, without its cost for thousands of entries. Nothing selected.
  void set_stored_items(std::vector<std::string> entries);
  void remove_item(int index);
  void clear();
  void reserve(std::size_t n) { items_.reserve(n); }

  // Makes the list an on-demand one of `count` entries, nothing selected. The digit selection
  // asks `find` when given; without it, it looks at no more than on_demand_search_limit
  // entries after the selection.
  void set_items(int count, EntryLabel label, FindFrom find = {});
  // On demand, entries numbered first_number, first_number + 1, ..., written with at least
  // `digits` digits ("001" for digits 3): the page list. The digit selection is worked out,
  // not searched.
  void set_numbered_items(int count, int first_number, int digits);
  bool on_demand() const { return static_cast<bool>(label_); }
  static constexpr int on_demand_search_limit = 10000;

  // −1 selects nothing. Out-of-range values are clamped to the entries.
  int list_index() const { return list_index_; }
  void set_list_index(int index);

  bool focusable() const override { return true; }
  void draw(Screen& screen) const override;
  bool default_key_down(Ui& ui, int code, int shift) override;
  bool default_key_press(Ui& ui, int ch) override;
  void default_mouse_down(Ui& ui, int button, int x, int y) override;
  // One entry per notch, as Up and Down move.
  bool default_mouse_wheel(Ui& ui, int direction) override;

 private:
  void scroll_into_view();
  std::vector<std::string> items_;
  EntryLabel label_;
  FindFrom find_;
  int demand_count_ = 0;
  int list_index_ = -1;
  int top_index_ = 0;
};

// A list of the file names in a directory that match a pattern.
class FileList : public ListBox {
 public:
  FileList(std::string name, int left, int top, int width, int height, std::string pattern);
  std::string pattern;
  // The directory listed; without one the list stays empty.
  os::Directory* directory = nullptr;
  void refresh();  // re-reads the directory
  std::string file_name() const { return text(); }
};

class CommandButton : public Control {
 public:
  CommandButton(std::string name, int left, int top, int width, int height, std::string caption);
  bool is_default = false;  // answers Enter for its form
  bool is_cancel = false;   // answers Esc for its form
  bool focusable() const override { return true; }
  void draw(Screen& screen) const override;
  bool default_key_down(Ui& ui, int code, int shift) override;
};

// A one-line text box. It may hold a selection, a run of its characters shown in the selected
// colours of the toolkit's display settings: a typed character replaces the run, and every other
// key leaves the text as it is, drops the selection and does its usual work (Home, End, Left,
// Right move the caret, Backspace and Del take one character).
class TextBox : public Control {
 public:
  TextBox(std::string name, int left, int top, int width, int height = 1);
  std::string text;  // code page 850
  bool framed = false;
  std::size_t max_length = 255;
  std::size_t caret = 0;
  int client_left_offset() const override { return framed ? 1 : 0; }
  int client_top_offset() const override { return framed ? 1 : 0; }
  bool focusable() const override { return true; }
  // The new text, the caret after it, nothing selected.
  void set_text(std::string value);
  // Selects `length` characters from `start` (cut to the text); the caret goes to its end.
  void select(std::size_t start, std::size_t length);
  void select_all() { select(0, text.size()); }
  void clear_selection() { selection_length_ = 0; }
  // The selection as it stands in the text (code may have changed the text meanwhile).
  std::size_t selection_start() const;
  std::size_t selection_length() const;
  void draw(Screen& screen) const override;
  bool default_key_down(Ui& ui, int code, int shift) override;
  bool default_key_press(Ui& ui, int ch) override;
  bool cursor_position(int& col, int& row) const override;

 private:
  int inner_width() const;
  std::size_t scroll_for_caret() const;
  std::size_t selection_start_ = 0;
  std::size_t selection_length_ = 0;
};

// A picture box keeps its own drawing (a grid of cells the size of its inside) and prints
// lines into it from a print position.
class PictureBox : public Control {
 public:
  PictureBox(std::string name, int left, int top, int width, int height, bool border);
  bool border;
  int client_left_offset() const override { return border ? 1 : 0; }
  int client_top_offset() const override { return border ? 1 : 0; }
  bool focusable() const override { return true; }
  int inner_width() const { return border ? width - 2 : width; }
  int inner_height() const { return border ? height - 2 : height; }

  void cls();                           // clears the drawing, print position to the top-left
  void print_line(std::string_view s);  // at the print position, then to the next row
  void print_at(int x, int y, std::string_view s);
  void put_cell(int x, int y, unsigned char ch);
  unsigned char cell(int x, int y) const;
  int current_x = 0;
  int current_y = 0;
  void draw(Screen& screen) const override;

 private:
  void ensure_size() const;
  mutable int grid_width_ = 0;
  mutable std::vector<std::string> rows_;
};

class VScrollBar : public Control {
 public:
  VScrollBar(std::string name, int left, int top, int width, int height);
  int minimum = 0;
  int maximum = 1;
  int value = 0;
  void draw(Screen& screen) const override;
};

class OptionButton : public Control {
 public:
  OptionButton(std::string name, int left, int top, int width, int height, std::string caption,
               bool value = false);
  bool value;
  void select();  // sets this one and clears the other option buttons of its container
  bool focusable() const override { return true; }
  void draw(Screen& screen) const override;
  bool default_key_down(Ui& ui, int code, int shift) override;
  void default_mouse_down(Ui& ui, int button, int x, int y) override;
  // The cursor stands on the mark, "(•)", while the option has the focus.
  bool cursor_position(int& col, int& row) const override;
};

// The drive chooser: its value begins with the drive letter and ":".
class DriveList : public Control {
 public:
  DriveList(std::string name, int left, int top, int width, int height);
  std::string drive = "C:";
  bool focusable() const override { return true; }
  void draw(Screen& screen) const override;
};

// A timer fires its handler every `interval` milliseconds while it is enabled, counted from the
// moment it was enabled or its interval last changed; code sets the fields directly, and the
// toolkit reads them on each pass. A timer does not fire again while its handler still runs
// (a handler that opens a modal form).
class Timer : public Control {
 public:
  Timer(std::string name, int interval_ms);
  int interval = 1;
  std::function<void()> on_timer;
  void draw(Screen&) const override {}
};

// Cuts or pads a text to exactly n cells; aligned within them.
std::string fit_text(std::string_view s, int n, Align align = Align::left);

// Box-drawing characters of code page 850.
namespace glyph {
inline constexpr unsigned char horizontal = 196;   // ─
inline constexpr unsigned char vertical = 179;     // │
inline constexpr unsigned char top_left = 218;     // ┌
inline constexpr unsigned char top_right = 191;    // ┐
inline constexpr unsigned char bottom_left = 192;  // └
inline constexpr unsigned char bottom_right = 217; // ┘
inline constexpr unsigned char tee_left = 195;     // ├
inline constexpr unsigned char tee_right = 180;    // ┤
inline constexpr unsigned char full_block = 219;   // █
inline constexpr unsigned char dark_shade = 178;   // ▓
inline constexpr unsigned char light_shade = 176;  // ░
inline constexpr unsigned char arrow_up = 24;      // ↑
inline constexpr unsigned char arrow_down = 25;    // ↓
inline constexpr unsigned char pointer = 16;       // ►
}  // namespace glyph

void draw_box(Screen& screen, int left, int top, int width, int height, int fore, int back,
              std::string_view caption = {});

}  // namespace forms
