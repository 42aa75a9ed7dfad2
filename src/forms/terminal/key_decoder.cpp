#include "forms/terminal/key_decoder.hpp"

#define NCURSES_NOMACROS
#include <curses.h>

#include "forms/screen.hpp"
#include "text/cp850.hpp"

namespace forms::terminal {
namespace {

struct CodeKey {
  int curses_code;
  KeyEvent key;
};

constexpr int kShift = shift_state::shift;

// Fixed curses key codes. F-keys are computed below.
constexpr CodeKey kCodeKeys[] = {
    {KEY_UP, {key::up, 0, 0}},
    {KEY_DOWN, {key::down, 0, 0}},
    {KEY_LEFT, {key::left, 0, 0}},
    {KEY_RIGHT, {key::right, 0, 0}},
    {KEY_HOME, {key::home, 0, 0}},
    {KEY_END, {key::end, 0, 0}},
    {KEY_PPAGE, {key::page_up, 0, 0}},
    {KEY_NPAGE, {key::page_down, 0, 0}},
    {KEY_IC, {key::insert, 0, 0}},
    {KEY_DC, {key::del, 0, 0}},
    {KEY_BACKSPACE, {key::backspace, 0, 8}},
    {KEY_ENTER, {key::enter, 0, 13}},
    {KEY_BTAB, {key::tab, kShift, 9}},
    // The standard Shift forms.
    {KEY_SLEFT, {key::left, kShift, 0}},
    {KEY_SRIGHT, {key::right, kShift, 0}},
    {KEY_SR, {key::up, kShift, 0}},
    {KEY_SF, {key::down, kShift, 0}},
    {KEY_SHOME, {key::home, kShift, 0}},
    {KEY_SEND, {key::end, kShift, 0}},
    {KEY_SPREVIOUS, {key::page_up, kShift, 0}},
    {KEY_SNEXT, {key::page_down, kShift, 0}},
    {KEY_SDC, {key::del, kShift, 0}},
    {KEY_SIC, {key::insert, kShift, 0}},
    // The keypad's corners when it sends its own codes.
    {KEY_A1, {key::home, 0, 0}},
    {KEY_A3, {key::page_up, 0, 0}},
    {KEY_C1, {key::end, 0, 0}},
    {KEY_C3, {key::page_down, 0, 0}},
};

// xterm numbers the modified F-keys on from F12: F13..F24 are Shift+F1..F12, F25..F36 Ctrl,
// F37..F48 Ctrl+Shift, F49..F60 Alt, F61..F63 Alt+Shift. tmux and most emulators follow it.
constexpr int kFunctionKeyShifts[] = {
    shift_state::none,
    shift_state::shift,
    shift_state::ctrl,
    shift_state::ctrl | shift_state::shift,
    shift_state::alt,
    shift_state::alt | shift_state::shift,
};

// Control characters that are not Ctrl+letter.
struct CharKey {
  char32_t ch;
  KeyEvent key;
};
constexpr CharKey kControlKeys[] = {
    {0, {key::space, shift_state::ctrl, 0}},  // Ctrl+Space (Ctrl+@)
    {8, {key::backspace, 0, 8}},
    {127, {key::backspace, 0, 8}},
    {9, {key::tab, 0, 9}},
    {10, {key::enter, 0, 13}},
    {13, {key::enter, 0, 13}},
    {27, {key::escape, 0, 27}},
    {28, {'\\', shift_state::ctrl, 28}},
    {29, {']', shift_state::ctrl, 29}},
    {30, {'^', shift_state::ctrl, 30}},
    {31, {'_', shift_state::ctrl, 31}},
};

// The buttons the reader uses: left is 1, right is 2 (curses' button 3).
struct ButtonBits {
  std::uint64_t pressed;
  std::uint64_t released;
  int button;
};
constexpr ButtonBits kButtons[] = {
    {BUTTON1_PRESSED, BUTTON1_RELEASED, 1},
    {BUTTON3_PRESSED, BUTTON3_RELEASED, 2},
};

// A wheel notch: curses' buttons 4 (up) and 5 (down), pressed only.
struct WheelBits {
  std::uint64_t pressed;
  int direction;
};
constexpr WheelBits kWheel[] = {
    {BUTTON4_PRESSED, -1},
    {BUTTON5_PRESSED, +1},
};

// The keys that pass while the terminal is too small, as they are handed on.
constexpr KeyEvent kSmallTerminalKeys[] = {
    {key::escape, 0, 27},
    {'Q', 0, 'q'},
    {'Q', kShift, 'Q'},
    {key::enter, 0, 13},
    {key::left, 0, 0},
    {key::right, 0, 0},
    {key::tab, 0, 9},
    {key::tab, kShift, 9},
};

int mouse_shift(std::uint64_t state) {
  int shift = 0;
  if (state & BUTTON_SHIFT) shift |= shift_state::shift;
  if (state & BUTTON_CTRL) shift |= shift_state::ctrl;
  if (state & BUTTON_ALT) shift |= shift_state::alt;
  return shift;
}

}  // namespace

std::optional<KeyEvent> decode_character(char32_t ch) {
  for (const CharKey& c : kControlKeys)
    if (c.ch == ch) return c.key;
  if (ch >= 1 && ch <= 26) {
    int n = static_cast<int>(ch);
    return KeyEvent{'A' + n - 1, shift_state::ctrl, n};
  }
  if (ch < 32) return std::nullopt;
  std::optional<unsigned char> byte = text::unicode_to_cp850(ch);
  // Nothing for characters the page lacks, and for the PC glyphs of the control range (typing
  // "☺" must not become Ctrl+A).
  if (!byte || *byte < 32 || *byte == 127) return std::nullopt;
  return key_for_char(*byte);
}

std::optional<KeyEvent> decode_key_code(int curses_code, std::span<const ExtraKey> extra) {
  for (const CodeKey& c : kCodeKeys)
    if (c.curses_code == curses_code) return c.key;
  // curses has codes for F0..F63 only.
  const int f = curses_code - KEY_F0;
  if (f >= 1 && f <= 63) {
    int group = (f - 1) / 12;
    return KeyEvent{key::function_key((f - 1) % 12 + 1), kFunctionKeyShifts[group], 0};
  }
  for (const ExtraKey& e : extra)
    if (e.curses_code == curses_code) return e.key;
  return std::nullopt;
}

KeyEvent add_esc_prefix(const KeyEvent& k) {
  if (k.ch >= '1' && k.ch <= '9') return KeyEvent{key::function_key(k.ch - '0'), 0, 0};
  if (k.ch == '0') return KeyEvent{key::f10, 0, 0};
  return KeyEvent{k.code, k.shift | shift_state::alt, 0};
}

std::vector<MouseEvent> decode_mouse(std::uint64_t state, int x, int y) {
  std::vector<MouseEvent> out;
  const int shift = mouse_shift(state);
  const bool inside = Screen::inside(x, y);
  for (const ButtonBits& b : kButtons)
    if ((state & b.pressed) && inside)
      out.push_back({MouseEvent::Kind::press, b.button, shift, x, y});
  for (const ButtonBits& b : kButtons)
    if (state & b.released) out.push_back({MouseEvent::Kind::release, b.button, shift, x, y});
  for (const WheelBits& w : kWheel)
    if ((state & w.pressed) && inside)
      out.push_back({MouseEvent::Kind::wheel, w.direction, shift, x, y});
  return out;
}

std::vector<KeyEvent> keys_for_small_terminal(const KeyEvent& k) {
  auto find = [&](int shift) -> const KeyEvent* {
    for (const KeyEvent& s : kSmallTerminalKeys)
      if (s.code == k.code && s.shift == shift) return &s;
    return nullptr;
  };
  if (const KeyEvent* s = find(k.shift)) return {*s};
  if (k.shift & shift_state::alt)
    if (const KeyEvent* s = find(k.shift & ~shift_state::alt))
      return {KeyEvent{key::escape, 0, 27}, *s};
  return {};
}

std::vector<KeyEvent> KeyDecoder::feed(const RawInput& in, Instant at) {
  std::vector<KeyEvent> out;
  const bool is_esc = in.kind == RawInput::Kind::character && in.value == 27;
  std::optional<KeyEvent> key = in.kind == RawInput::Kind::character
                                    ? decode_character(static_cast<char32_t>(in.value))
                                    : decode_key_code(in.value, extra_);
  if (esc_since_) {
    const bool in_time = at - *esc_since_ <= esc_wait;
    esc_since_.reset();
    if (in_time) {
      // Esc Esc is one Esc (a second press to be sure, as some programs teach).
      if (is_esc) out.push_back(KeyEvent{key::escape, 0, 27});
      else if (key) out.push_back(add_esc_prefix(*key));
      return out;
    }
    out.push_back(KeyEvent{key::escape, 0, 27});
  }
  if (is_esc) {
    esc_since_ = at;
    return out;
  }
  if (key) out.push_back(*key);
  return out;
}

std::optional<KeyEvent> KeyDecoder::expire(Instant at) {
  if (!esc_since_ || at - *esc_since_ < esc_wait) return std::nullopt;
  return flush();
}

std::optional<KeyEvent> KeyDecoder::flush() {
  if (!esc_since_) return std::nullopt;
  esc_since_.reset();
  return KeyEvent{key::escape, 0, 27};
}

std::optional<Instant> KeyDecoder::deadline() const {
  if (!esc_since_) return std::nullopt;
  return *esc_since_ + std::chrono::duration_cast<Instant>(esc_wait);
}

}  // namespace forms::terminal
