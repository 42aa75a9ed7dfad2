#include "forms/keys.hpp"

namespace forms {

KeyEvent key_for_char(unsigned char ch) {
  KeyEvent k;
  k.ch = ch;
  switch (ch) {
    case 8: k.code = key::backspace; break;
    case 9: k.code = key::tab; break;
    case 13: k.code = key::enter; break;
    case 27: k.code = key::escape; break;
    default:
      if (ch >= 'a' && ch <= 'z') {
        k.code = ch - 'a' + 'A';
      } else if (ch >= 'A' && ch <= 'Z') {
        k.code = ch;
        k.shift = shift_state::shift;
      } else if (ch >= 1 && ch <= 26) {
        // Control characters are Ctrl+letter.
        k.code = 'A' + ch - 1;
        k.shift = shift_state::ctrl;
      } else if ((ch >= key::page_up && ch <= key::down) || ch == '{') {
        // "!" to "(" and "{" would read as PgUp..Down and F12: they get codes of their own.
        k.code = 256 + ch;
      } else {
        k.code = ch;
      }
  }
  return k;
}

}  // namespace forms
