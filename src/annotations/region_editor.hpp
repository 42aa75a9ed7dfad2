#pragma once
// The region text editor: a modal editor that works in place on a rectangle of the text screen.
// It paints a text into the rectangle, lets the user change the cells directly (insert and
// overwrite, word wrap, tab stops, cutting and pasting a row, aligning a row) and, when the
// user finishes, reads the cells back as the result. While it runs the cells are the text being
// edited; there is no other copy of it. The footnote editor uses it for the two footnote lines.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "forms/screen_access.hpp"

namespace annotations {

inline constexpr std::size_t region_text_length = 500;
inline constexpr int edit_abandoned = 27;  // Esc
inline constexpr int edit_finished = 68;   // F10 or Alt+X

// What the editor keeps from one call to the next for the whole run of the program.
struct EditorState {
  bool insert_mode = true;
  bool word_wrap = true;
  // The row cut last (Alt+C, F8, Ctrl+Y), written back by paste; characters of code 0, shown as
  // blanks, until the first cut.
  std::array<unsigned char, 80> line_store{};
};

struct EditResult {
  std::string text;  // always region_text_length characters
  int exit_code = edit_abandoned;
};

// Edits the region of columns left..right and rows top..bottom (inclusive, 0-based screen
// cells) holding `text`, cut or padded with blanks to 500 characters; cell (row, col) stands for
// character (row - top) * width + (col - left) of it. The region must lie on the screen and
// should hold at most 500 cells (cells beyond those show blanks and are not read back).
//
// Esc gives the text as given (padded to 500) and edit_abandoned; the screen keeps what was
// typed, the caller redraws it. F10 or Alt+X give the region's cells row by row followed by the
// rest of the given text, and edit_finished. Throws std::invalid_argument for a region that is
// empty or not on the screen.
EditResult edit_region(forms::ScreenAccess& access, EditorState& state, int left, int right,
                       int top, int bottom, std::string_view text);

}  // namespace annotations
