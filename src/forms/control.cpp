/*
 * Gives the toolkit's controls their drawing and their built-in reactions to keys and the mouse.
 * Controls form a tree: a parent owns its children, positions count from the parent's client area,
 * and containers draw themselves before their children. Input reaches a control through the
 * default_ handlers, where a boolean result says whether the control used the event; they mostly
 * change state that a later draw() reads. A list box holds either stored entries or callbacks that
 * make entries on demand, and clear() resets both. Controls reach their form, and through it the
 * Ui, by climbing the parent links.
 */
#include "forms/control.hpp"

#include <algorithm>
#include <stdexcept>

#include "forms/form.hpp"
#include "forms/keys.hpp"
#include "forms/ui.hpp"
#include "os/directory.hpp"

namespace forms {

// ---------------------------------------------------------------- helpers

std::string fit_text(std::string_view s, int n, Align align) {
  // The result is exactly n characters: longer text loses its end, shorter text is padded. When
  // centring leaves an odd gap, the extra blank goes to the right: "OK" in 5 columns becomes " OK
  // ". A width of zero or less gives an empty string.
  if (n <= 0) return {};
  auto width = static_cast<std::size_t>(n);
  if (s.size() >= width) return std::string(s.substr(0, width));
  std::size_t gap = width - s.size();
  std::size_t before = align == Align::left ? 0 : align == Align::right ? gap : gap / 2;
  std::string out(before, ' ');
  out += s;
  out.append(gap - before, ' ');
  return out;
}

void draw_box(Screen& screen, int left, int top, int width, int height, int fore, int back,
              std::string_view caption) {
  // Four separate corners need at least two columns and two rows. Only the edges are written, so a
  // caller that wants a clean inside fills it first.
  if (width < 2 || height < 2) return;
  int right = left + width - 1;
  int bottom = top + height - 1;
  for (int c = left + 1; c < right; ++c) {
    screen.put(c, top, glyph::horizontal, fore, back);
    screen.put(c, bottom, glyph::horizontal, fore, back);
  }
  for (int r = top + 1; r < bottom; ++r) {
    screen.put(left, r, glyph::vertical, fore, back);
    screen.put(right, r, glyph::vertical, fore, back);
  }
  screen.put(left, top, glyph::top_left, fore, back);
  screen.put(right, top, glyph::top_right, fore, back);
  screen.put(left, bottom, glyph::bottom_left, fore, back);
  screen.put(right, bottom, glyph::bottom_right, fore, back);
  // The caption overwrites part of the top edge. In a box 10 wide at most 6 characters are kept,
  // and with a blank on each side they fill the 8 columns between the corners.
  if (!caption.empty() && width > 4) {
    std::string shown = " " + std::string(caption.substr(0, static_cast<std::size_t>(width - 4))) + " ";
    screen.write_text(left + 1, top, shown, fore, back);
  }
}

// ---------------------------------------------------------------- Control

Control::Control(std::string name, int left_, int top_, int width_, int height_)
    : left(left_), top(top_), width(width_), height(height_), name_(std::move(name)) {}

Control::~Control() = default;

// Takes ownership of the child. The parent link is set first, so the child can already find its
// form when control_added() is called. If the topmost ancestor is not a Form yet, nobody is told
// of the child.
void Control::adopt(std::unique_ptr<Control> child) {
  child->parent_ = this;
  children_.push_back(std::move(child));
  if (Form* f = form()) f->control_added(*children_.back());
}

// Climbs to the root of the tree; the result is null when the root is not a Form, and a Form
// returns itself. The const_cast lets const methods such as draw() ask for their form.
Form* Control::form() const {
  const Control* c = this;
  while (c->parent_ != nullptr) c = c->parent_;
  return dynamic_cast<Form*>(const_cast<Control*>(c));
}

// Searches depth first, starting with this control, and compares names exactly. If a name occurs
// twice, the first match in the order the children were added wins.
Control* Control::find(std::string_view name) {
  if (name_ == name) return this;
  for (auto& child : children_)
    if (Control* found = child->find(name)) return found;
  return nullptr;
}

// A control counts as shown only if it and all its ancestors are visible, so hiding a container
// hides what is in it without touching the children's own flags.
bool Control::shown() const {
  for (const Control* c = this; c != nullptr; c = c->parent_)
    if (!c->visible) return false;
  return true;
}

// Like shown(), but each control up to the root must be enabled as well.
bool Control::usable() const {
  for (const Control* c = this; c != nullptr; c = c->parent_)
    if (!c->visible || !c->enabled) return false;
  return true;
}

// Recurses through the parent's client area, so moving a container moves its contents. A control
// without a parent has its position directly in screen coordinates.
int Control::screen_left() const {
  return parent_ == nullptr ? left : parent_->client_screen_left() + left;
}

int Control::screen_top() const {
  return parent_ == nullptr ? top : parent_->client_screen_top() + top;
}

void Control::draw(Screen& screen) const { draw_children(screen); }

void Control::draw_children(Screen& screen) const {
  // Children are drawn in the order they were added, so a later one covers an earlier one where
  // they overlap. A hidden child is skipped together with its whole subtree.
  for (const auto& child : children_)
    if (child->visible) child->draw(screen);
}

bool Control::default_key_down(Ui&, int, int) { return false; }
bool Control::default_key_press(Ui&, int) { return false; }
void Control::default_mouse_down(Ui&, int, int, int) {}
bool Control::default_mouse_wheel(Ui&, int) { return false; }
bool Control::cursor_position(int&, int&) const { return false; }

void Control::selected_colours(int& fore, int& back) const {
  const Form* f = form();
  // Without a form that is loaded in a Ui there are no display settings to ask, so the control's
  // own two colours are swapped instead.
  if (f == nullptr || f->loaded_in_ == nullptr) {
    fore = back_colour;
    back = fore_colour;
    return;
  }
  const auto& settings = f->loaded_in_->display_settings;
  fore = settings[display::selected_fore];
  back = settings[display::selected_back];
}

// ---------------------------------------------------------------- Label

Label::Label(std::string name, int left_, int top_, int width_, int height_, Align align_)
    : Control(std::move(name), left_, top_, width_, height_), align(align_) {}

void Label::draw(Screen& screen) const {
  int x = screen_left();
  int y = screen_top();
  std::string_view rest = caption;
  for (int row = 0; row < height; ++row) {
    std::string_view line = rest;
    // Only a label of more than one row splits its caption at carriage returns; a single-row label
    // writes the caption as it stands.
    auto cr = height > 1 ? rest.find('\r') : std::string_view::npos;
    if (cr != std::string_view::npos) {
      line = rest.substr(0, cr);
      rest = rest.substr(cr + 1);
    } else {
      // Once the text is used up, the remaining rows are written as blanks, which wipes what stood
      // there. "a\rb" in three rows gives "a", "b" and a blank row.
      rest = {};
    }
    screen.write_text(x, y + row, fit_text(line, width, align), fore_colour, back_colour);
  }
}

// ---------------------------------------------------------------- Frame

Frame::Frame(std::string name, int left_, int top_, int width_, int height_)
    : Control(std::move(name), left_, top_, width_, height_) {}

void Frame::draw(Screen& screen) const {
  int x = screen_left();
  int y = screen_top();
  // The fill has to come first: it would otherwise wipe the border and the children.
  screen.fill(x, y, width, height, ' ', fore_colour, back_colour);
  if (border) draw_box(screen, x, y, width, height, fore_colour, back_colour, caption);
  draw_children(screen);
}

// ---------------------------------------------------------------- ListBox

ListBox::ListBox(std::string name, int left_, int top_, int width_, int height_)
    : Control(std::move(name), left_, top_, width_, height_) {}

std::string ListBox::item(int index) const {
  // An index outside the list gives an empty string, which is why text() can pass on -1 when
  // nothing is selected.
  if (index < 0 || index >= count()) return {};
  if (on_demand()) return label_(index);
  return items_[static_cast<std::size_t>(index)];
}

std::string ListBox::text() const { return item(list_index_); }

void ListBox::add_item(std::string entry) {
  if (on_demand()) throw std::logic_error("add_item on the on-demand list " + name());
  if (sorted) {
    // Relies on items_ being in order already. An entry equal to existing ones goes after them.
    auto at = std::upper_bound(items_.begin(), items_.end(), entry);
    int pos = static_cast<int>(at - items_.begin());
    items_.insert(at, std::move(entry));
    // Keeps the same entry selected when the new one lands at or before it: with "a" and "c"
    // stored and "c" selected, adding "b" moves the selection from 1 to 2.
    if (list_index_ >= pos) ++list_index_;
  } else {
    items_.push_back(std::move(entry));
  }
}

void ListBox::set_stored_items(std::vector<std::string> entries) {
  // Drops the old contents, the selection and any callbacks. Sorting once afterwards spares the
  // search and the shifting that add_item() does for every entry.
  clear();
  if (sorted) std::stable_sort(entries.begin(), entries.end());
  items_ = std::move(entries);
}

void ListBox::remove_item(int index) {
  if (on_demand()) throw std::logic_error("remove_item on the on-demand list " + name());
  if (index < 0 || index >= count()) return;
  items_.erase(items_.begin() + index);
  // The selection is lost if its own entry goes, and moves up by one if an earlier entry goes, so
  // it stays on the same entry.
  if (list_index_ == index) list_index_ = -1;
  else if (list_index_ > index) --list_index_;
  // For an emptied list the inner max makes the upper bound 0 instead of -1; std::clamp requires
  // that the upper bound is not below the lower one.
  top_index_ = std::clamp(top_index_, 0, std::max(0, count() - 1));
}

void ListBox::clear() {
  items_.clear();
  label_ = nullptr;
  find_ = nullptr;
  demand_count_ = 0;
  list_index_ = -1;
  top_index_ = 0;
}

// Switches the list to entries made by `label` when they are needed. Without a label function the
// list is left empty. `find` may be empty too; default_key_press() then scans the entries itself.
void ListBox::set_items(int n, EntryLabel label, FindFrom find) {
  clear();
  items_.shrink_to_fit();
  if (!label) return;
  label_ = std::move(label);
  find_ = std::move(find);
  demand_count_ = std::max(0, n);
}

namespace {

// The result fits a long long up to n = 18.
long long power_of_ten(int n) {
  long long p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

int digit_count(long long n) {
  int d = 1;
  for (; n >= 10; n /= 10) ++d;
  return d;
}

// The smallest number in [lo, hi] whose text, padded with zeros to `digits` digits, begins
// with the digit d; -1 when there is none. A padded number begins with 0, an unpadded one
// (as many digits as `digits` or more) with its own leading digit.
long long first_with_leading_digit(long long lo, long long hi, int d, int digits) {
  if (lo > hi) return -1;
  // With 3 digits this is 100: the numbers 0 to 99 get at least one leading zero. With 1 digit it
  // is 1, so that only 0 itself begins with 0.
  long long padded_below = power_of_ten(std::max(0, digits - 1));  // numbers below are padded
  if (d == 0) return lo < padded_below ? lo : -1;
  // Tries each text length in turn, where the numbers beginning with d form one block. For 25 to
  // 300, d = 1 and 2 digits, the block 10 to 19 lies below the range, and the block 100 to 199
  // gives 100. Lengths below `digits` are left out, as those numbers are padded.
  for (int len = std::max(digits, digit_count(lo)); len <= digit_count(hi); ++len) {
    long long from = d * power_of_ten(len - 1);
    long long to = (d + 1) * power_of_ten(len - 1) - 1;
    long long a = std::max(lo, from);
    if (a <= std::min(hi, to)) return a;
  }
  return -1;
}

}  // namespace

void ListBox::set_numbered_items(int n, int first_number, int digits) {
  // A negative first number counts as 0. The wide type keeps first + index from overflowing an
  // int.
  long long first = std::max(0, first_number);
  int min_digits = std::max(1, digits);
  // Index 7 with first = 5 and three digits gives 12 and so "012". The values are captured by
  // copy, as the callbacks outlive this call.
  auto label = [first, min_digits](int index) {
    std::string s = std::to_string(first + index);
    if (static_cast<int>(s.size()) < min_digits) s.insert(0, static_cast<std::size_t>(min_digits) - s.size(), '0');
    return s;
  };
  int total = std::max(0, n);
  // Turns the index into a number, looks for the digit by arithmetic instead of making each label,
  // and turns the number found back into an index. Characters that are not digits, and a start
  // past the end, give -1.
  auto find = [first, min_digits, total](int from, int ch) {
    if (ch < '0' || ch > '9' || from >= total) return -1;
    long long lo = first + std::max(0, from);
    long long hi = first + total - 1;
    long long number = first_with_leading_digit(lo, hi, ch - '0', min_digits);
    return number < 0 ? -1 : static_cast<int>(number - first);
  };
  set_items(total, label, find);
}

void ListBox::set_list_index(int index) {
  // A negative index means no selection, and one past the end selects the last entry. In an empty
  // list the result is -1 for any index, because count() - 1 is -1.
  list_index_ = index < 0 ? -1 : std::min(index, count() - 1);
  scroll_into_view();
}

void ListBox::scroll_into_view() {
  if (list_index_ < 0) return;
  if (list_index_ < top_index_) top_index_ = list_index_;
  // Scrolls only as far as needed: with 5 rows, the top at 0 and entry 7 selected, the top becomes
  // 3 and entry 7 stands on the last row.
  if (list_index_ >= top_index_ + rows()) top_index_ = list_index_ - rows() + 1;
}

void ListBox::draw(Screen& screen) const {
  if (border) draw_box(screen, screen_left(), screen_top(), width, height, fore_colour, back_colour);
  int x = client_screen_left();
  int y = client_screen_top();
  int inner = border ? width - 2 : width;
  for (int row = 0; row < rows(); ++row) {
    int i = top_index_ + row;
    bool selected = i == list_index_;
    // Rows past the last entry are still written, as blanks, so that no text from an earlier,
    // longer list stays on the screen.
    std::string line = i < count() ? " " + item(i) : std::string();
    int fore = selected ? back_colour : fore_colour;
    int back = selected ? fore_colour : back_colour;
    screen.write_text(x, y + row, fit_text(line, inner), fore, back);
  }
}

bool ListBox::default_key_down(Ui&, int code, int) {
  if (count() == 0) return false;
  int last = count() - 1;
  // A page is one row less than the list shows, so one entry stays in view as a landmark; it is at
  // least 1, so that the key still moves in a very low list.
  int page = std::max(1, rows() - 1);
  // With nothing selected, the movement keys pick the first entry and End the last. At either end
  // the selection stays put, yet the key still counts as used.
  int i = list_index_;
  switch (code) {
    case key::down:
    case key::right: i = i < 0 ? 0 : std::min(i + 1, last); break;
    case key::up:
    case key::left: i = i < 0 ? 0 : std::max(i - 1, 0); break;
    case key::page_down: i = i < 0 ? 0 : std::min(i + page, last); break;
    case key::page_up: i = i < 0 ? 0 : std::max(i - page, 0); break;
    case key::home: i = 0; break;
    case key::end: i = last; break;
    default: return false;
  }
  set_list_index(i);
  return true;
}

bool ListBox::default_mouse_wheel(Ui&, int direction) {
  // Unlike the keys, the wheel counts as used even when the list is empty.
  if (count() == 0) return true;
  int i = list_index_;
  i = i < 0 ? 0 : std::clamp(i + (direction < 0 ? -1 : 1), 0, count() - 1);
  set_list_index(i);
  return true;
}

bool ListBox::default_key_press(Ui&, int ch) {
  // Control characters, the blank and character 127 are not searched for and stay available to the
  // caller.
  if (ch <= 32 || ch == 127 || count() == 0) return false;
  // The next entry after the selected one that begins with the character typed, round to the
  // start.
  auto fold = [](int c) { return c >= 'a' && c <= 'z' ? c - 32 : c; };
  auto begins_with = [&](const std::string& entry) {
    // Entries are drawn after a blank but stored without it; leading blanks are skipped.
    auto first = entry.find_first_not_of(' ');
    return first != std::string::npos && fold(static_cast<unsigned char>(entry[first])) == fold(ch);
  };
  int n = count();
  // Starts after the selected entry, so typing the same character again steps through the matches;
  // with no selection it starts at 0.
  int start = std::max(list_index_, -1) + 1;
  int found = -1;
  if (find_) {
    // When the last entry is selected, `start` equals n and only the search from 0 is made. That
    // second search can come back to the selected entry itself.
    found = start < n ? find_(start, ch) : -1;
    if (found < 0) found = find_(0, ch);
  } else {
    // Entries made on demand are looked at over a bounded stretch only.
    int limit = on_demand() ? std::min(n, on_demand_search_limit) : n;
    // The remainder wraps the scan round: with 4 entries and entry 2 selected it looks at 3, 0, 1
    // and 2, so the selected entry comes last.
    for (int step = 0; step < limit && found < 0; ++step) {
      int i = (start + step) % n;
      if (begins_with(item(i))) found = i;
    }
  }
  if (found < 0 || found >= n) return false;
  set_list_index(found);
  return true;
}

void ListBox::default_mouse_down(Ui&, int button, int, int y) {
  if (button != 1) return;
  int i = top_index_ + y;
  // `y` counts from the first visible entry. A click on the empty rows below the last entry leaves
  // the selection alone.
  if (y >= 0 && y < rows() && i < count()) set_list_index(i);
}

// ---------------------------------------------------------------- FileList

FileList::FileList(std::string name, int left_, int top_, int width_, int height_,
                   std::string pattern_)
    : ListBox(std::move(name), left_, top_, width_, height_), pattern(std::move(pattern_)) {}

void FileList::refresh() {
  // Reading the directory again also loses the selection and the scroll position. Without a
  // directory the list stays empty.
  clear();
  if (directory == nullptr) return;
  for (auto& entry : directory->list_matching(pattern)) add_item(entry);
}

// ---------------------------------------------------------------- CommandButton

CommandButton::CommandButton(std::string name, int left_, int top_, int width_, int height_,
                             std::string caption_)
    : Control(std::move(name), left_, top_, width_, height_) {
  caption = std::move(caption_);
}

void CommandButton::draw(Screen& screen) const {
  int x = screen_left();
  int y = screen_top();
  const Form* f = form();
  bool has_focus = f != nullptr && f->active_control == this;
  // Focus shows in the text colour: a framed button changes only its caption, a low one its angle
  // brackets as well.
  int fore = has_focus ? 15 : fore_colour;
  if (height >= 3) {
    screen.fill(x, y, width, height, ' ', fore_colour, back_colour);
    draw_box(screen, x, y, width, height, fore_colour, back_colour);
    screen.write_text(x + 1, y + height / 2, fit_text(caption, width - 2, Align::centre), fore,
                      back_colour);
  } else {
    // The caption is fitted to the inner width, so the brackets survive a long one: "OK" in 6
    // columns gives "< OK >". The second fit_text() below cuts the result when the width is under
    // 2.
    std::string shown = "<" + fit_text(caption, std::max(0, width - 2), Align::centre) + ">";
    screen.write_text(x, y, fit_text(shown, width), fore, back_colour);
  }
}

bool CommandButton::default_key_down(Ui& ui, int code, int) {
  if (code != key::enter && code != key::space) return false;
  // The click is handed to the Ui instead of calling on_click from inside the key handler.
  ui.post_click(*this);
  return true;
}

// ---------------------------------------------------------------- TextBox

TextBox::TextBox(std::string name, int left_, int top_, int width_, int height_)
    : Control(std::move(name), left_, top_, width_, height_) {}

void TextBox::set_text(std::string value) {
  text = std::move(value);
  caret = text.size();
  selection_length_ = 0;
}

// Both values are cut to the text: in "hello", start 3 with length 10 selects the last 2
// characters. The caret goes to the end of the selection.
void TextBox::select(std::size_t start, std::size_t length) {
  selection_start_ = std::min(start, text.size());
  selection_length_ = std::min(length, text.size() - selection_start_);
  caret = selection_start_ + selection_length_;
}

// Limited again on each reading, because `text` can be assigned from outside without the selection
// being updated.
std::size_t TextBox::selection_start() const { return std::min(selection_start_, text.size()); }

std::size_t TextBox::selection_length() const {
  return std::min(selection_length_, text.size() - selection_start());
}

int TextBox::inner_width() const { return std::max(1, framed ? width - 2 : width); }

std::size_t TextBox::scroll_for_caret() const {
  auto w = static_cast<std::size_t>(inner_width());
  // Keeps the caret inside the field: with 10 columns and the caret at 12, the text is shown from
  // character 3 and the caret stands in the last column, 9.
  return caret >= w ? caret - w + 1 : 0;
}

void TextBox::draw(Screen& screen) const {
  int x = screen_left();
  int y = screen_top();
  if (framed) {
    screen.fill(x, y, width, height, ' ', fore_colour, back_colour);
    draw_box(screen, x, y, width, height, fore_colour, back_colour);
  }
  std::size_t from = scroll_for_caret();
  // The test keeps substr() from throwing when `text` was shortened from outside and the caret
  // still points past its end.
  std::string_view shown = from < text.size() ? std::string_view(text).substr(from) : "";
  int col = client_screen_left();
  int row = client_screen_top();
  screen.write_text(col, row, fit_text(shown, inner_width()), fore_colour, back_colour);
  std::size_t length = selection_length();
  if (length == 0) return;
  int fore = 0;
  int back = 0;
  selected_colours(fore, back);
  // The selected characters that are in view, over what was just written.
  std::size_t first = std::max(selection_start(), from);
  std::size_t last = std::min(selection_start() + length, from + static_cast<std::size_t>(inner_width()));
  for (std::size_t i = first; i < last; ++i)
    screen.put(col + static_cast<int>(i - from), row, static_cast<unsigned char>(text[i]), fore, back);
}

bool TextBox::cursor_position(int& col, int& row) const {
  col = client_screen_left() + static_cast<int>(caret - scroll_for_caret());
  row = client_screen_top();
  return true;
}

bool TextBox::default_key_down(Ui&, int code, int) {
  caret = std::min(caret, text.size());
  // Only the keys handled below drop the selection; any other key goes back to the caller with the
  // selection intact.
  switch (code) {
    case key::left:
    case key::right:
    case key::home:
    case key::end:
    case key::del: selection_length_ = 0; break;
    default: break;
  }
  switch (code) {
    case key::left: if (caret > 0) --caret; return true;
    case key::right: if (caret < text.size()) ++caret; return true;
    case key::home: caret = 0; return true;
    case key::end: caret = text.size(); return true;
    case key::del: if (caret < text.size()) text.erase(caret, 1); return true;
    default: return false;
  }
}

bool TextBox::default_key_press(Ui&, int ch) {
  caret = std::min(caret, text.size());
  if (ch == 8) {
    selection_length_ = 0;
    // Backspace at the start of the text changes nothing but still counts as used.
    if (caret > 0) text.erase(--caret, 1);
    return true;
  }
  if (ch < 32 || ch > 255 || ch == 127) return false;
  // A typed character replaces the selection. This has to come before the length check, so that a
  // full box can take a character in place of selected ones.
  if (std::size_t length = selection_length(); length > 0) {
    caret = selection_start();
    text.erase(caret, length);
    selection_length_ = 0;
  }
  // In a full box the character is dropped but reported as used, so it does not go on to anything
  // else.
  if (text.size() >= max_length) return true;
  text.insert(caret++, 1, static_cast<char>(ch));
  return true;
}

// ---------------------------------------------------------------- PictureBox

PictureBox::PictureBox(std::string name, int left_, int top_, int width_, int height_,
                       bool border_)
    : Control(std::move(name), left_, top_, width_, height_), border(border_) {}

// Fits the stored text to the current size, keeping what still fits and filling new cells with
// blanks. The methods that read or write cells call it first, since the size may have changed
// since the last call; it is const because draw() and cell() need it too.
void PictureBox::ensure_size() const {
  int w = std::max(0, inner_width());
  int h = std::max(0, inner_height());
  if (grid_width_ != w) {
    for (auto& row : rows_) row.resize(static_cast<std::size_t>(w), ' ');
    grid_width_ = w;
  }
  if (static_cast<int>(rows_.size()) != h)
    rows_.resize(static_cast<std::size_t>(h), std::string(static_cast<std::size_t>(w), ' '));
}

void PictureBox::cls() {
  // With no rows and a stored width of 0, ensure_size() builds the whole grid anew from blanks.
  rows_.clear();
  grid_width_ = 0;
  ensure_size();
  current_x = 0;
  current_y = 0;
}

void PictureBox::print_at(int x, int y, std::string_view s) {
  ensure_size();
  if (y < 0 || y >= static_cast<int>(rows_.size())) return;
  auto& row = rows_[static_cast<std::size_t>(y)];
  for (std::size_t i = 0; i < s.size(); ++i) {
    int c = x + static_cast<int>(i);
    // Each character is clipped on its own, so text may start left of the box: "abcd" at x = -2
    // leaves "cd" in columns 0 and 1. The print position does not move.
    if (c >= 0 && c < grid_width_) row[static_cast<std::size_t>(c)] = s[i];
  }
}

void PictureBox::print_line(std::string_view s) {
  // Starts at the current position, then moves to the start of the next row. There is no
  // scrolling: below the last row print_at() drops the text while current_y goes on counting.
  print_at(current_x, current_y, s);
  current_x = 0;
  ++current_y;
}

void PictureBox::put_cell(int x, int y, unsigned char ch) {
  // The explicit length of 1 lets a zero byte through as an ordinary cell.
  print_at(x, y, std::string_view(reinterpret_cast<const char*>(&ch), 1));
}

unsigned char PictureBox::cell(int x, int y) const {
  ensure_size();
  if (y < 0 || y >= static_cast<int>(rows_.size()) || x < 0 || x >= grid_width_) return ' ';
  return static_cast<unsigned char>(rows_[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]);
}

void PictureBox::draw(Screen& screen) const {
  ensure_size();
  int x = screen_left();
  int y = screen_top();
  if (border) draw_box(screen, x, y, width, height, fore_colour, back_colour);
  int cx = client_screen_left();
  int cy = client_screen_top();
  for (std::size_t r = 0; r < rows_.size(); ++r)
    screen.write_text(cx, cy + static_cast<int>(r), rows_[r], fore_colour, back_colour);
  // Children come after the text, so they cover it where they overlap.
  draw_children(screen);
}

// ---------------------------------------------------------------- VScrollBar

VScrollBar::VScrollBar(std::string name, int left_, int top_, int width_, int height_)
    : Control(std::move(name), left_, top_, width_, height_) {
  tab_stop = false;
  fore_colour = 7;
  back_colour = 0;
}

void VScrollBar::draw(Screen& screen) const {
  int x = screen_left();
  int y = screen_top();
  if (height <= 0) return;
  screen.put(x, y, glyph::arrow_up, fore_colour, back_colour);
  // A bar one row high shows just the upper arrow, and one of two rows both arrows without a
  // track.
  if (height == 1) return;
  screen.put(x, y + height - 1, glyph::arrow_down, fore_colour, back_colour);
  int track = height - 2;
  for (int r = 0; r < track; ++r)
    screen.put(x, y + 1 + r, glyph::light_shade, fore_colour, back_colour);
  if (track <= 0) return;
  int span = maximum - minimum;
  // Scales the value to the track: with 10 cells, a range of 0 to 100 and value 50, the block goes
  // to cell 50 * 9 / 100 = 4, and the maximum reaches cell 9. An empty or reversed range gives 0
  // before the clamp and the division are reached. The product is formed in long long against
  // overflow.
  int pos = span <= 0 ? 0
                      : static_cast<int>(static_cast<long long>(std::clamp(value, minimum, maximum) -
                                                                minimum) *
                                         (track - 1) / span);
  screen.put(x, y + 1 + pos, glyph::full_block, fore_colour, back_colour);
}

// ---------------------------------------------------------------- OptionButton

OptionButton::OptionButton(std::string name, int left_, int top_, int width_, int height_,
                           std::string caption_, bool value_)
    : Control(std::move(name), left_, top_, width_, height_), value(value_) {
  caption = std::move(caption_);
}

void OptionButton::select() {
  // The option buttons under one parent form a group. All of them are switched off, this one
  // included, so its own value has to be set afterwards.
  if (Control* p = parent()) {
    for (auto& sibling : p->children())
      if (auto* option = dynamic_cast<OptionButton*>(sibling.get())) option->value = false;
  }
  value = true;
}

void OptionButton::draw(Screen& screen) const {
  std::string shown = std::string(value ? "(\x07) " : "( ) ") + caption;
  screen.write_text(screen_left(), screen_top(), fit_text(shown, width), fore_colour, back_colour);
}

bool OptionButton::default_key_down(Ui&, int code, int) {
  if (code != key::space) return false;
  select();
  return true;
}

void OptionButton::default_mouse_down(Ui&, int button, int, int) {
  if (button == 1) select();
}

bool OptionButton::cursor_position(int& col, int& row) const {
  // Puts the cursor between the parentheses, where the mark is drawn.
  col = screen_left() + 1;
  row = screen_top();
  return true;
}

// ---------------------------------------------------------------- DriveList

DriveList::DriveList(std::string name, int left_, int top_, int width_, int height_)
    : Control(std::move(name), left_, top_, width_, height_) {}

void DriveList::draw(Screen& screen) const {
  screen.write_text(screen_left(), screen_top(), fit_text(drive, width), fore_colour,
                    back_colour);
}

// ---------------------------------------------------------------- Timer

Timer::Timer(std::string name, int interval_ms) : Control(std::move(name), 0, 0, 0, 0), interval(interval_ms) {
  // A timer has no size and nothing to draw, so it is hidden and left out of the tab order. It
  // starts disabled: giving it an interval does not enable it.
  visible = false;
  enabled = false;
  tab_stop = false;
}

}  // namespace forms
