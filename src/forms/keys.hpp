#pragma once
// Key codes, shift states and the input events the back ends deliver to the toolkit.
//
// A key has a key code (what KeyDown and KeyUp report) and, when it gives one, a character
// (what KeyPress reports, in code page 850). Letters have the code of their capital whatever
// the shift state; other characters that have no named key use their character code as the key
// code ("=" is 61, "-" is 45), except "!" to "(" and "{", whose character codes are those of
// PgUp..Down and F12: they use 256 + their character code. Named keys keep the classic codes.
#include <chrono>
#include <variant>

namespace forms {

namespace key {
inline constexpr int backspace = 8;
inline constexpr int tab = 9;
inline constexpr int enter = 13;
inline constexpr int shift = 16;
inline constexpr int ctrl = 17;
inline constexpr int escape = 27;
inline constexpr int space = 32;
inline constexpr int page_up = 33;
inline constexpr int page_down = 34;
inline constexpr int end = 35;
inline constexpr int home = 36;
inline constexpr int left = 37;
inline constexpr int up = 38;
inline constexpr int right = 39;
inline constexpr int down = 40;
inline constexpr int del = 127;
inline constexpr int f1 = 112;
inline constexpr int f2 = 113;
inline constexpr int f3 = 114;
inline constexpr int f4 = 115;
inline constexpr int f5 = 116;
inline constexpr int f6 = 117;
inline constexpr int f7 = 118;
inline constexpr int f8 = 119;
inline constexpr int f9 = 120;
inline constexpr int f10 = 121;
inline constexpr int f11 = 122;
inline constexpr int f12 = 123;
// Keys without a classic code get codes above the character range, so that no character
// ("-" is 45) can be mistaken for them.
inline constexpr int insert = 301;
inline constexpr int none = 0;

constexpr int function_key(int n) { return f1 + n - 1; }  // n = 1..12
}  // namespace key

namespace shift_state {
inline constexpr int none = 0;
inline constexpr int shift = 1;
inline constexpr int ctrl = 2;
inline constexpr int alt = 4;
}  // namespace shift_state

struct KeyEvent {
  int code = 0;   // key code (KeyDown / KeyUp)
  int shift = 0;  // shift_state bits
  int ch = 0;     // character for KeyPress, 0 when the key gives none
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

struct MouseEvent {
  // A wheel notch is a kind of its own: button tells the direction, -1 away from the user
  // (the text moves back), +1 towards the user (on through the text).
  enum class Kind { press, release, wheel };
  Kind kind = Kind::press;
  int button = 1;  // 1 left, 2 right; for a wheel notch -1 or +1
  int shift = 0;
  int col = 0;  // screen cell
  int row = 0;
  friend bool operator==(const MouseEvent&, const MouseEvent&) = default;
};

// The terminal changed size; the toolkit redraws everything.
struct ResizeEvent {
  int width = 80;
  int height = 25;
  friend bool operator==(const ResizeEvent&, const ResizeEvent&) = default;
};

using InputEvent = std::variant<KeyEvent, MouseEvent, ResizeEvent>;

// Time as the back end tells it: a monotonic count since the back end started.
using Instant = std::chrono::nanoseconds;

// Builds a key event for a typed character (code page 850), as a back end would deliver it.
KeyEvent key_for_char(unsigned char ch);

}  // namespace forms
