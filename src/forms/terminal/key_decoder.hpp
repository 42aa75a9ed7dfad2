#pragma once
// Turning what curses reads into the toolkit's keys and mouse events. Everything here is a pure
// function of the curses codes, the characters and the time between them, so the mappings are
// tested with tables and the back end only reads and forwards.
//
// What a terminal cannot tell us, so no table here can decode it:
// - Ctrl+I is Tab (9), Ctrl+M is Enter (13), Ctrl+J is a line feed (we take it as Enter), Ctrl+H
//   is Backspace (8), Ctrl+[ is Esc; Ctrl+digits and Ctrl+punctuation mostly send nothing.
// - Shift with letters is only the capital; Shift+Enter, Shift+Backspace and Shift+Esc look
//   like the keys alone; Shift+Tab arrives only where the terminal sends back-tab.
// - Alt+F-keys, Ctrl+F-keys and Alt+arrows arrive only on terminals whose description lists the
//   modified keys (xterm and tmux do, the Linux console does not); many desktop terminals take
//   F1, F10, F11 and Alt+letters for their own menus and never pass them on. That is why
//   Esc followed by a digit works as an F-key (see add_esc_prefix).
// - xterm without metaSendsEscape sends Alt+f as "æ" (U+00E6): we read it as that character.
// - Ctrl, Shift and Alt pressed alone send nothing, and no key release is ever reported: the
//   toolkit makes KeyUp itself right after KeyPress.
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "forms/keys.hpp"

namespace forms::terminal {

// One thing curses read: a character (get_wch answered OK) or a key code (KEY_CODE_YES).
struct RawInput {
  enum class Kind { character, key };
  Kind kind = Kind::character;
  int value = 0;  // the Unicode character, or the curses key code
};

// A key code that ncurses assigns at run time to a modified key of the terminal's description
// (Ctrl+Left is "kLFT5" and so on), with the key it stands for.
struct ExtraKey {
  int curses_code = 0;
  KeyEvent key;
};

// The modified keys worth looking up: the capability name is the base followed by the xterm
// modifier digit (kLFT5 is Ctrl+Left, kDC2 would be Shift+Del; the plain names without a digit
// are the standard Shift forms, which curses reports with fixed codes).
struct ModifiedKeyBase {
  std::string_view cap;
  int code;
};
inline constexpr ModifiedKeyBase modified_key_bases[] = {
    {"kLFT", key::left},      {"kRIT", key::right},    {"kUP", key::up},
    {"kDN", key::down},       {"kHOM", key::home},     {"kEND", key::end},
    {"kPRV", key::page_up},   {"kNXT", key::page_down}, {"kDC", key::del},
    {"kIC", key::insert},
};
struct ModifierDigit {
  char digit;
  int shift;
};
inline constexpr ModifierDigit modifier_digits[] = {
    {'2', shift_state::shift},
    {'3', shift_state::alt},
    {'4', shift_state::shift | shift_state::alt},
    {'5', shift_state::ctrl},
    {'6', shift_state::ctrl | shift_state::shift},
    {'7', shift_state::ctrl | shift_state::alt},
    {'8', shift_state::ctrl | shift_state::alt | shift_state::shift},
};

// A typed character: letters give the code of their capital (capitals with Shift), control
// characters are Ctrl+letter, other characters are turned into code page 850. Nothing for a
// character the page lacks.
std::optional<KeyEvent> decode_character(char32_t ch);

// A curses key code (arrows, F-keys, keypad, the Shift forms, and the run-time codes of
// `extra`). Nothing for codes the toolkit has no key for.
std::optional<KeyEvent> decode_key_code(int curses_code, std::span<const ExtraKey> extra = {});

// The key for "Esc, then `key`" typed quickly, which is how terminals send Alt+key: Alt+letter
// gives the capital's code with Alt and no character; Esc then a digit 1..9, 0 gives F1..F10
// for terminals that keep the F-keys for themselves.
KeyEvent add_esc_prefix(const KeyEvent& key);

// Mouse reports as curses gives them (button state bits and the cell), as press and release
// events of the left (1) and right (2) button, and wheel notches (-1 up, away from the user;
// +1 down), which curses reports as presses of buttons 4 and 5 and which have no release.
// Presses and notches outside the 80 × 25 frame are dropped; releases are kept wherever they
// happen so a press is always matched.
std::vector<MouseEvent> decode_mouse(std::uint64_t button_state, int x, int y);

// While the terminal is too small for the screen, only the keys that reach and answer the
// program's exit question get through: Esc and Q ask it, Enter, Left, Right and Tab (Shift+Tab)
// answer it without seeing it. Esc then one of them typed quickly reads as Alt+key; here it
// stands for the two keys, since nothing that Alt opens can be used meanwhile. Nothing for any
// other key.
std::vector<KeyEvent> keys_for_small_terminal(const KeyEvent& key);

// The stateful part: Esc is held back for a moment to see whether a key follows.
class KeyDecoder {
 public:
  // How long an Esc waits for a following key once curses has given it to us. curses has
  // already waited its own escape delay by then, and the keys of Alt+x come together, so this
  // is short: a lone Esc is answered well within 50 ms.
  static constexpr std::chrono::milliseconds esc_wait{20};

  explicit KeyDecoder(std::vector<ExtraKey> extra = {}) : extra_(std::move(extra)) {}

  // The keys for one input read at `at`: none (an Esc now waits), one, or two (a lone Esc
  // whose time ran out, then the new key).
  std::vector<KeyEvent> feed(const RawInput& in, Instant at);

  // The held Esc once its time has run out at `at`.
  std::optional<KeyEvent> expire(Instant at);

  // The held Esc at once (before a mouse report or a resize, which end the wait).
  std::optional<KeyEvent> flush();

  // When the held Esc must be given out; nothing when no Esc is held.
  std::optional<Instant> deadline() const;

 private:
  std::vector<ExtraKey> extra_;
  std::optional<Instant> esc_since_;
};

}  // namespace forms::terminal
