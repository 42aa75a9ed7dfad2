#include "annotations/region_editor.hpp"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace annotations {
namespace {

using forms::Cell;
using forms::CursorShape;
using forms::KeyEvent;
namespace key = forms::key;
namespace shift_state = forms::shift_state;

constexpr unsigned char blank = ' ';
constexpr int tab_width = 5;

// ---------------------------------------------------------------------------------------------
// Keys

// What a key does, in the order the keys are tested.
enum class Action {
  abandon,
  nothing,
  tab_forward,
  tab_back,
  enter,
  upper_case_row,
  left_align_row,
  blank_region,
  centre_row,
  blank_to_end,
  to_region_start,
  word_right,
  word_left,
  delete_char,
  backspace,
  toggle_insert,
  toggle_wrap,
  cut_row,
  paste_row,
  right,
  left,
  up,
  down,
  home,
  to_right_column,
  end,
  finish,
  type,
  ignore,
};

bool held(const KeyEvent& k, int bits) {
  return (k.shift & bits) != 0;
}

// The page, arrow, Home and End keys share their codes with the characters ! " # $ % & ' (,
// and the function keys with p..{; such a code is the named key only when no character comes
// with it.
bool is_key(const KeyEvent& k, int code) {
  if (k.code != code) return false;
  bool shared_code =
      (code >= key::page_up && code <= key::down) || (code >= key::f1 && code <= key::f12);
  return !shared_code || k.ch == 0;
}

// The key on its own (Shift does not matter), with Ctrl, with Alt.
bool plain(const KeyEvent& k, int code) {
  return is_key(k, code) && !held(k, shift_state::ctrl | shift_state::alt);
}
bool with_ctrl(const KeyEvent& k, int code) {
  return is_key(k, code) && held(k, shift_state::ctrl) && !held(k, shift_state::alt);
}
bool with_alt(const KeyEvent& k, int code) {
  return is_key(k, code) && held(k, shift_state::alt) && !held(k, shift_state::ctrl);
}

Action classify(const KeyEvent& k) {
  if (k.code == key::escape) return Action::abandon;
  if (with_ctrl(k, 'L')) return Action::nothing;
  if (plain(k, key::tab)) {
    return held(k, shift_state::shift) ? Action::tab_back : Action::tab_forward;
  }
  if (plain(k, key::enter)) return Action::enter;
  if (plain(k, key::f4) || with_alt(k, 'B')) return Action::upper_case_row;
  if (plain(k, key::f3) || with_alt(k, 'L')) return Action::left_align_row;
  if (with_alt(k, 'K')) return Action::blank_region;
  if (plain(k, key::f5) || with_alt(k, 'J')) return Action::centre_row;
  if (plain(k, key::f6) || with_alt(k, 'E')) return Action::blank_to_end;
  if (with_ctrl(k, key::home)) return Action::to_region_start;
  if (with_ctrl(k, key::right)) return Action::word_right;
  if (with_ctrl(k, key::left)) return Action::word_left;
  if (plain(k, key::del)) return Action::delete_char;
  if (plain(k, key::backspace)) return Action::backspace;
  if (plain(k, key::insert) || with_alt(k, 'I')) return Action::toggle_insert;
  if (with_alt(k, 'W')) return Action::toggle_wrap;
  if (with_alt(k, 'C') || plain(k, key::f8) || with_ctrl(k, 'Y')) return Action::cut_row;
  if (with_alt(k, 'P') || plain(k, key::f9) || with_ctrl(k, 'U') || with_ctrl(k, 'P')) {
    return Action::paste_row;
  }
  if (plain(k, key::right)) return Action::right;
  if (plain(k, key::left)) return Action::left;
  if (plain(k, key::up)) return Action::up;
  if (plain(k, key::down)) return Action::down;
  if (plain(k, key::home)) return Action::home;
  if (with_ctrl(k, key::end)) return Action::to_right_column;
  if (plain(k, key::end)) return Action::end;
  if (plain(k, key::f10) || with_alt(k, 'X')) return Action::finish;
  // A Shift or Ctrl key pressed on its own is no key to the editor.
  bool lone_modifier = k.code == key::shift || k.code == key::ctrl || k.code == key::none;
  if (lone_modifier && k.ch == 0) return Action::ignore;
  return Action::type;
}

// The character a key not named above types: Ctrl+letter its control character (Ctrl+A is 1),
// other Ctrl and Alt combinations and keys that give no character the character 0.
unsigned char typed_char(const KeyEvent& k) {
  if (held(k, shift_state::ctrl) && !held(k, shift_state::alt) && k.code >= 'A' && k.code <= 'Z')
    return static_cast<unsigned char>(k.code - 'A' + 1);
  if (held(k, shift_state::ctrl | shift_state::alt)) return 0;
  return static_cast<unsigned char>(k.ch & 0xFF);
}

// ---------------------------------------------------------------------------------------------
// The editor: the region's cells, the cursor and the key actions on them.

class RegionEditor {
 public:
  RegionEditor(forms::Screen& screen, EditorState& state, int left, int right, int top, int bottom)
      : screen_(screen),
        state_(state),
        left_(left),
        right_(right),
        top_(top),
        bottom_(bottom),
        ink_(screen.get(left, top)),
        col_(left),
        row_(top) {}

  // Writes the text's character for every cell, row by row, in the starting colour.
  void paint(const std::string& text) {
    std::size_t i = 0;
    for (int r = top_; r <= bottom_; ++r)
      for (int c = left_; c <= right_; ++c, ++i)
        write_char(c, r, i < text.size() ? static_cast<unsigned char>(text[i]) : blank);
  }

  // The cells row by row, at most `limit` of them.
  std::string read_cells(std::size_t limit) const {
    std::string out;
    for (int r = top_; r <= bottom_; ++r)
      for (int c = left_; c <= right_ && out.size() < limit; ++c)
        out.push_back(static_cast<char>(screen_.get(c, r).ch));
    return out;
  }

  // The mode indicators in the bottom row (in the colours already there) and the cursor.
  void show_modes_and_cursor() {
    screen_.put_char(1, 24, state_.insert_mode ? 'I' : '_');
    screen_.put_char(3, 24, state_.word_wrap ? 'W' : '_');
    screen_.set_cursor(col_, row_);
    screen_.set_cursor_shape(state_.insert_mode ? CursorShape::thin : CursorShape::tall);
  }

  void act(Action action, const KeyEvent& k) {
    if (action == Action::ignore) return;
    if (action != Action::backspace) backspace_run_ = BackspaceRun::none;
    Cell under = screen_.get(col_, row_);
    fill_ = Cell{blank, under.fore, under.back};
    switch (action) {
      case Action::tab_forward:
        tab_forward();
        break;
      case Action::tab_back:
        tab_back();
        break;
      case Action::enter:
        enter();
        break;
      case Action::upper_case_row:
        upper_case_row();
        break;
      case Action::left_align_row:
        left_align_row();
        break;
      case Action::blank_region:
        blank_region();
        break;
      case Action::centre_row:
        centre_row();
        break;
      case Action::blank_to_end:
        blank_cells(row_, col_, right_);
        break;
      case Action::to_region_start:
        to_region_start();
        break;
      case Action::word_right:
        word_right();
        break;
      case Action::word_left:
        word_left();
        break;
      case Action::delete_char:
        close_cells(row_, col_, 1);
        break;
      case Action::backspace:
        backspace();
        break;
      case Action::toggle_insert:
        state_.insert_mode = !state_.insert_mode;
        break;
      case Action::toggle_wrap:
        state_.word_wrap = !state_.word_wrap;
        break;
      case Action::cut_row:
        cut_row();
        break;
      case Action::paste_row:
        paste_row();
        break;
      case Action::right:
        ++col_;
        break;
      case Action::left:
        --col_;
        break;
      case Action::up:
        --row_;
        break;
      case Action::down:
        ++row_;
        break;
      case Action::home:
        col_ = left_;
        break;
      case Action::to_right_column:
        col_ = right_;
        break;
      case Action::end:
        end();
        break;
      case Action::type:
        type_char(typed_char(k));
        break;
      case Action::abandon:
      case Action::finish:
      case Action::nothing:
      case Action::ignore:
        break;
    }
    keep_cursor_inside();
  }

 private:
  using Cells = std::vector<Cell>;

  // --- cells and rows -----------------------------------------------------------------------

  bool is_blank(int col, int row) const { return screen_.get(col, row).ch == blank; }

  // A character the editor paints or types: in the colour the region started with.
  void write_char(int col, int row, unsigned char ch) {
    screen_.put(col, row, Cell{ch, ink_.fore, ink_.back});
  }

  Cells cells(int row, int from, int to) const {
    Cells out;
    for (int c = from; c <= to; ++c) out.push_back(screen_.get(c, row));
    return out;
  }

  // Puts cells from `col` on, as far as the right edge.
  void put_cells(int row, int col, const Cells& text) {
    for (const Cell& cell : text) {
      if (col > right_) break;
      screen_.put(col++, row, cell);
    }
  }

  void blank_cells(int row, int from, int to) {
    for (int c = from; c <= to; ++c) screen_.put(c, row, fill_);
  }

  // Opens `count` blanks at `col`: the cells from there on move right, and those pushed past the
  // right edge are lost.
  void open_cells(int row, int col, int count) {
    for (int c = right_; c >= col + count; --c) screen_.put(c, row, screen_.get(c - count, row));
    blank_cells(row, col, std::min(col + count - 1, right_));
  }

  // Removes `count` cells at `col`: the rest of the row moves left, blanks enter at the right
  // edge.
  void close_cells(int row, int col, int count) {
    for (int c = col; c + count <= right_; ++c) screen_.put(c, row, screen_.get(c + count, row));
    blank_cells(row, std::max(col, right_ - count + 1), right_);
  }

  // The rows from `row` down move down one (the bottom row is lost); `row` becomes blank.
  void open_row(int row) {
    screen_.scroll(left_, row, right_, bottom_, -1, fill_.fore, fill_.back);
  }

  // Removes `row`: the rows below move up one and a blank row enters at the bottom.
  void remove_row(int row) {
    screen_.scroll(left_, row, right_, bottom_, 1, fill_.fore, fill_.back);
  }

  // Column of the first or last non-blank of a row, or -1 when the row is blank.
  int first_non_blank(int row) const {
    for (int c = left_; c <= right_; ++c)
      if (!is_blank(c, row)) return c;
    return -1;
  }
  int last_non_blank(int row) const {
    for (int c = right_; c >= left_; --c)
      if (!is_blank(c, row)) return c;
    return -1;
  }

  void keep_cursor_inside() {
    col_ = std::clamp(col_, left_, right_);
    row_ = std::clamp(row_, top_, bottom_);
  }

  // --- key actions --------------------------------------------------------------------------

  // Tab stops are every five columns from the left one. A stop closer than five columns to the
  // right edge is no stop: the cursor goes to the right column. In insert mode the text from
  // the cursor on moves along to the stop.
  void tab_forward() {
    int stop = left_ + ((col_ - left_) / tab_width + 1) * tab_width;
    if (stop + tab_width > right_) {
      col_ = right_;
      return;
    }
    if (state_.insert_mode) open_cells(row_, col_, stop - col_);
    col_ = stop;
  }

  // Five columns back; in insert mode the five characters before the cursor go. Closer than
  // five to the left edge: back to the left column, insert mode taking everything before the
  // cursor with it.
  void tab_back() {
    int back = std::min(tab_width, col_ - left_);
    if (back < tab_width && !state_.insert_mode) {
      col_ = left_;
      return;
    }
    if (state_.insert_mode) close_cells(row_, col_ - back, back);
    col_ -= back;
  }

  void enter() {
    if (state_.insert_mode && col_ != right_) {
      split_row();
    } else {
      ++row_;  // on the bottom row the cursor is brought back to it
      col_ = left_;
    }
  }

  // The text from the cursor on starts a new row below; the rows under it move down one.
  void split_row() {
    if (row_ == bottom_) return;
    Cells tail = cells(row_, col_, right_);
    blank_cells(row_, col_, right_);
    open_row(row_ + 1);
    ++row_;
    col_ = left_;
    put_cells(row_, col_, tail);
  }

  void upper_case_row() {
    for (int c = left_; c <= right_; ++c) {
      unsigned char ch = screen_.get(c, row_).ch;
      if (ch >= 'a' && ch <= 'z') screen_.put_char(c, row_, static_cast<unsigned char>(ch - 32));
    }
    col_ = left_;
  }

  void left_align_row() {
    int first = first_non_blank(row_);
    if (first > left_) close_cells(row_, left_, first - left_);
    col_ = left_;
  }

  void to_region_start() {
    col_ = left_;
    row_ = top_;
  }

  void blank_region() {
    for (int r = top_; r <= bottom_; ++r) blank_cells(r, left_, right_);
    col_ = left_;
    row_ = top_;
  }

  // The row's text from its first to its last non-blank moves to the middle, rounded to the
  // left. A blank row stays blank.
  void centre_row() {
    col_ = left_;
    int first = first_non_blank(row_);
    if (first < 0) return;
    int last = last_non_blank(row_);
    int pad = (right_ - left_) - (last - first);
    Cells text = cells(row_, first, last);
    blank_cells(row_, left_, right_);
    put_cells(row_, left_ + pad / 2, text);
  }

  // From a word: past its rest and the blanks after it; from a blank: past the blanks.
  void word_right() {
    while (col_ < right_ && !is_blank(col_, row_)) ++col_;
    while (col_ < right_ && is_blank(col_, row_)) ++col_;
  }

  // Back through the word under the cursor and the blanks before it, to the first character of
  // the word before them.
  void word_left() {
    while (col_ > left_ && !is_blank(col_, row_)) --col_;
    while (col_ > left_ && is_blank(col_, row_)) --col_;
    while (col_ > left_ && !is_blank(col_ - 1, row_)) --col_;
  }

  // Right of the left column: one back (taking the character with it in insert mode). In the
  // left column the first press does nothing and a second one in a row joins the row to the
  // one above: the row is blanked and removed, the cursor goes to the right column of the row
  // above and shows the first of its characters there; every further Backspace moves one to the
  // left and writes them again from there, so the joined text comes up one character at a time.
  void backspace() {
    if (backspace_run_ == BackspaceRun::joining && col_ > left_) {
      --col_;
      put_cells(row_, col_, joined_);
      return;
    }
    if (col_ > left_) {
      backspace_run_ = BackspaceRun::none;
      if (state_.insert_mode) close_cells(row_, col_ - 1, 1);
      --col_;
      return;
    }
    if (backspace_run_ != BackspaceRun::armed) {
      backspace_run_ = BackspaceRun::armed;
      return;
    }
    join_row_above();
  }

  void join_row_above() {
    joined_ = cells(row_, left_, right_);
    blank_cells(row_, left_, right_);
    if (row_ == top_) {
      backspace_run_ = BackspaceRun::none;
      return;
    }
    remove_row(row_);
    --row_;
    col_ = right_;
    put_cells(row_, col_, joined_);
    backspace_run_ = BackspaceRun::joining;
  }

  void cut_row() {
    for (int c = left_; c <= right_; ++c)
      state_.line_store[static_cast<std::size_t>(c - left_)] = screen_.get(c, row_).ch;
    remove_row(row_);
  }

  void paste_row() {
    for (int c = left_; c <= right_; ++c)
      write_char(c, row_, state_.line_store[static_cast<std::size_t>(c - left_)]);
  }

  // The column after the row's last non-blank; the right column for a blank or full row.
  void end() {
    int last = last_non_blank(row_);
    col_ = (last < 0 || last == right_) ? right_ : last + 1;
  }

  void type_char(unsigned char ch) {
    if (state_.word_wrap && col_ == right_ && row_ != bottom_) {
      if (ch == blank) {
        if (state_.insert_mode) open_row(row_ + 1);
        ++row_;
        col_ = left_;
        return;
      }
      if (!is_blank(col_, row_)) wrap_word();
    }
    put_char(ch);
  }

  // The word that reaches the right edge moves to the start of the next row (a row opened for
  // it in insert mode, over the first cells there in overwrite mode) and the cursor follows it.
  // A row without a blank to break at sends the cursor to its own left column instead.
  void wrap_word() {
    int b = right_ - 1;
    while (b > left_ && !is_blank(b, row_)) --b;
    if (b <= left_) {
      col_ = left_;
      return;
    }
    Cells word = cells(row_, b + 1, right_);
    blank_cells(row_, b + 1, right_);
    ++row_;
    if (state_.insert_mode) open_row(row_);
    put_cells(row_, left_, word);
    col_ = left_ + static_cast<int>(word.size());
  }

  // Writes a character at the cursor, pushing the rest of the row right in insert mode (the
  // character in the right column is lost), and moves on; the right column is the last stop.
  void put_char(unsigned char ch) {
    if (state_.insert_mode) open_cells(row_, col_, 1);
    write_char(col_, row_, ch);
    if (col_ < right_) ++col_;
  }

  enum class BackspaceRun { none, armed, joining };

  forms::Screen& screen_;
  EditorState& state_;
  const int left_, right_, top_, bottom_;
  const Cell ink_;  // the top-left cell at the start: its colours are the typing colours
  Cell fill_{};     // a blank in the colours of the cell under the cursor
  int col_, row_;
  BackspaceRun backspace_run_ = BackspaceRun::none;
  Cells joined_;  // the row being joined to the one above
};

// The cursor is hidden while a key is handled and when the editor returns, however it returns.
struct CursorHider {
  forms::Screen& screen;
  ~CursorHider() { screen.set_cursor_shape(CursorShape::hidden); }
};

}  // namespace

EditResult edit_region(forms::ScreenAccess& access, EditorState& state, int left, int right,
                       int top, int bottom, std::string_view text) {
  if (left < 0 || right >= forms::screen_width || left > right || top < 0 ||
      bottom >= forms::screen_height || top > bottom)
    throw std::invalid_argument("edit_region: the region is not on the screen");

  std::string given(text.substr(0, std::min(text.size(), region_text_length)));
  given.resize(region_text_length, static_cast<char>(blank));

  forms::Screen& screen = access.screen();
  CursorHider hider{screen};
  RegionEditor editor(screen, state, left, right, top, bottom);
  editor.paint(given);
  for (;;) {
    editor.show_modes_and_cursor();
    KeyEvent k = access.read_key();
    screen.set_cursor_shape(CursorShape::hidden);
    Action action = classify(k);
    if (action == Action::abandon) return {given, edit_abandoned};
    if (action == Action::finish) {
      std::string result = editor.read_cells(region_text_length);
      result += given.substr(result.size());
      return {result, edit_finished};
    }
    editor.act(action, k);
  }
}

}  // namespace annotations
