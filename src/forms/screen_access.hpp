#pragma once
// Direct text-screen and keyboard access, for code that works on screen cells itself (the
// region text editor): while it runs, no form events are handled and the forms are not redrawn
// over its cells.
#include "forms/keys.hpp"
#include "forms/screen.hpp"

namespace forms {

class ScreenAccess {
 public:
  virtual ~ScreenAccess() = default;
  // The screen buffer; what is written here is shown by the next read_key().
  virtual Screen& screen() = 0;
  // Shows the screen as it stands, with its cursor, and waits for one key (mouse input and
  // other events are dropped meanwhile).
  virtual KeyEvent read_key() = 0;
};

}  // namespace forms
