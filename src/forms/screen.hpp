#pragma once
// The 80 × 25 text screen: every cell a code page 850 character with a foreground and a
// background colour of the classic 16-colour palette (0 black, 1 blue, 2 green, 3 cyan, 4 red,
// 5 magenta, 6 brown, 7 light grey, 8 dark grey, 9..15 their bright forms).
#include <array>
#include <string>
#include <string_view>

namespace forms {

inline constexpr int screen_width = 80;
inline constexpr int screen_height = 25;

struct Cell {
  unsigned char ch = ' ';
  unsigned char fore = 7;
  unsigned char back = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

enum class CursorShape { hidden, thin, tall };

class Screen {
 public:
  Screen() { clear(); }

  static bool inside(int col, int row) {
    return col >= 0 && col < screen_width && row >= 0 && row < screen_height;
  }

  // Cells outside the screen read as a blank and ignore writes.
  Cell get(int col, int row) const;
  void put(int col, int row, Cell cell);
  void put(int col, int row, unsigned char ch, int fore, int back);
  void put_char(int col, int row, unsigned char ch);  // keeps the cell's colours

  // Writes text from (col, row) to the right, clipped at the screen edge or at `max_width`.
  void write_text(int col, int row, std::string_view cp850, int fore, int back,
                  int max_width = screen_width);
  void fill(int left, int top, int width, int height, unsigned char ch, int fore, int back);
  // Moves the rectangle's rows up by `lines` (down when negative); rows that open are blanks in
  // the given colours.
  void scroll(int left, int top, int right, int bottom, int lines, int fore, int back);
  void clear(int fore = 7, int back = 0);

  void set_cursor(int col, int row) {
    cursor_col_ = col;
    cursor_row_ = row;
  }
  void set_cursor_shape(CursorShape shape) { cursor_shape_ = shape; }
  int cursor_col() const { return cursor_col_; }
  int cursor_row() const { return cursor_row_; }
  CursorShape cursor_shape() const { return cursor_shape_; }

  // A row as code page 850 bytes or as UTF-8 (the PC glyphs included), for tests and dumps.
  std::string row_cp850(int row) const;
  std::string row_utf8(int row) const;
  // The whole screen, one UTF-8 row per line.
  std::string dump_utf8() const;

  friend bool operator==(const Screen& a, const Screen& b) { return a.cells_ == b.cells_; }

 private:
  std::array<Cell, screen_width * screen_height> cells_{};
  int cursor_col_ = 0;
  int cursor_row_ = 0;
  CursorShape cursor_shape_ = CursorShape::hidden;
};

}  // namespace forms
