/*
 * Keeps the text screen as an array of cells, row after row, and does all drawing in memory. Text,
 * fills and scrolling go through the bounds-checked put and get, so a caller may draw partly off
 * the screen and lose only the cells outside it. Rows can be read back as code page 850 bytes or
 * as UTF-8.
 */
#include "forms/screen.hpp"

#include <algorithm>

#include "text/cp850.hpp"

namespace forms {

Cell Screen::get(int col, int row) const {
  if (!inside(col, row)) return Cell{};
  return cells_[static_cast<std::size_t>(row * screen_width + col)];
}

void Screen::put(int col, int row, Cell cell) {
  if (!inside(col, row)) return;
  cells_[static_cast<std::size_t>(row * screen_width + col)] = cell;
}

// Only the low four bits of each colour are kept, so 16 is stored as 0.
void Screen::put(int col, int row, unsigned char ch, int fore, int back) {
  put(col, row,
      Cell{ch, static_cast<unsigned char>(fore & 15), static_cast<unsigned char>(back & 15)});
}

void Screen::put_char(int col, int row, unsigned char ch) {
  if (!inside(col, row)) return;
  cells_[static_cast<std::size_t>(row * screen_width + col)].ch = ch;
}

void Screen::write_text(int col, int row, std::string_view cp850, int fore, int back,
                        int max_width) {
  int n = std::min<int>(static_cast<int>(cp850.size()), max_width);
  // Clipping is done cell by cell in put, so text that starts left of column 0 still shows its
  // tail.
  for (int i = 0; i < n; ++i)
    put(col + i, row, static_cast<unsigned char>(cp850[static_cast<std::size_t>(i)]), fore, back);
}

void Screen::fill(int left, int top, int width, int height, unsigned char ch, int fore,
                  int back) {
  for (int r = top; r < top + height; ++r)
    for (int c = left; c < left + width; ++c) put(c, r, ch, fore, back);
}

// Here right and bottom are inclusive, unlike the sizes that fill takes. The rectangle is clipped
// first, so no blanks from beyond the screen are moved in.
void Screen::scroll(int left, int top, int right, int bottom, int lines, int fore, int back) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, screen_width - 1);
  bottom = std::min(bottom, screen_height - 1);
  if (left > right || top > bottom || lines == 0) return;
  int height = bottom - top + 1;
  if (lines >= height || -lines >= height) {
    fill(left, top, right - left + 1, height, ' ', fore, back);
    return;
  }
  if (lines > 0) {
    for (int r = top; r <= bottom - lines; ++r)
      for (int c = left; c <= right; ++c) put(c, r, get(c, r + lines));
    fill(left, bottom - lines + 1, right - left + 1, lines, ' ', fore, back);
  } else {
    int down = -lines;
    // Moving down needs the opposite order, or the upper rows would be copied over and over.
    for (int r = bottom; r >= top + down; --r)
      for (int c = left; c <= right; ++c) put(c, r, get(c, r - down));
    fill(left, top, right - left + 1, down, ' ', fore, back);
  }
}

void Screen::clear(int fore, int back) {
  Cell blank{' ', static_cast<unsigned char>(fore & 15), static_cast<unsigned char>(back & 15)};
  cells_.fill(blank);
}

std::string Screen::row_cp850(int row) const {
  std::string out;
  out.reserve(screen_width);
  for (int c = 0; c < screen_width; ++c) out.push_back(static_cast<char>(get(c, row).ch));
  return out;
}

std::string Screen::row_utf8(int row) const { return text::cp850_to_utf8(row_cp850(row)); }

std::string Screen::dump_utf8() const {
  std::string out;
  for (int r = 0; r < screen_height; ++r) {
    out += row_utf8(r);
    out += '\n';
  }
  return out;
}

}  // namespace forms
