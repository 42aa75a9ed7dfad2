/*
 * Turns a written key name such as "Ctrl+F5" or "a" into a key event. Modifiers are stripped
 * first; the rest is tried as a named key, then as a function key, and at last as a single UTF-8
 * character. A name that fits none of these gives an empty result.
 */
#include "forms/script/key_names.hpp"

#include <array>
#include <string>
#include <utility>

#include "text/cp850.hpp"

namespace forms::script {
namespace {

struct Named {
  std::string_view name;
  int code;
  int ch;
};

constexpr std::array<Named, 20> kNamed{{
    {"Enter", key::enter, 13},       {"Esc", key::escape, 27},       {"Tab", key::tab, 9},
    {"Space", key::space, 32},       {"Backspace", key::backspace, 8}, {"Up", key::up, 0},
    {"Down", key::down, 0},          {"Left", key::left, 0},         {"Right", key::right, 0},
    {"PgUp", key::page_up, 0},       {"PgDn", key::page_down, 0},    {"Home", key::home, 0},
    {"End", key::end, 0},            {"Ins", key::insert, 0},        {"Del", key::del, 0},
    {"Escape", key::escape, 27},     {"Return", key::enter, 13},     {"Insert", key::insert, 0},
    {"Delete", key::del, 0},         {"BS", key::backspace, 8},
}};

bool take_prefix(std::string_view& s, std::string_view prefix) {
  // The text must be longer than the prefix, so that something is left to name the key: "Ctrl+"
  // alone is not stripped.
  if (s.size() > prefix.size() && s.substr(0, prefix.size()) == prefix) {
    s.remove_prefix(prefix.size());
    return true;
  }
  return false;
}

}  // namespace

std::optional<KeyEvent> parse_key_name(std::string_view name) {
  int shift = 0;
  // Passes repeat until one strips nothing, so modifiers may come in any order.
  for (bool more = true; more;) {
    more = false;
    if (take_prefix(name, "Shift+")) shift |= shift_state::shift, more = true;
    if (take_prefix(name, "Ctrl+")) shift |= shift_state::ctrl, more = true;
    if (take_prefix(name, "Alt+")) shift |= shift_state::alt, more = true;
  }
  for (const Named& n : kNamed) {
    if (n.name == name) {
      // Ctrl or Alt takes away the character, while Shift leaves it: "Shift+Tab" still gives 9.
      KeyEvent k{n.code, shift, shift & (shift_state::ctrl | shift_state::alt) ? 0 : n.ch};
      return k;
    }
  }
  // A lone "F" is too short for this and is read as a letter further down; "F0" and "F13" are
  // refused.
  if (name.size() >= 2 && name[0] == 'F' && name.find_first_not_of("0123456789", 1) == std::string_view::npos) {
    int n = std::stoi(std::string(name.substr(1)));
    if (n >= 1 && n <= 12) return KeyEvent{key::function_key(n), shift, 0};
    return std::nullopt;
  }
  std::string_view rest = name;
  char32_t u = text::next_utf8(rest);
  if (!rest.empty() || u == 0) return std::nullopt;
  auto byte = text::unicode_to_cp850(u);
  if (!byte || *byte < 32) return std::nullopt;
  KeyEvent k = key_for_char(*byte);
  if (shift & shift_state::alt) {
    k.code = k.code >= 'a' && k.code <= 'z' ? k.code - 32 : k.code;
    // This replaces the shift bit that key_for_char sets for a capital, so "Alt+a" and "Alt+A"
    // give the same event.
    k.shift = shift_state::alt | (shift & ~shift_state::alt);
    k.ch = 0;
  } else if (shift & shift_state::ctrl) {
    int letter = k.code;
    k.shift = shift;
    // "Ctrl+c" gives 67 - 65 + 1 = 3, the same event that key_for_char builds for character 3.
    k.ch = letter >= 'A' && letter <= 'Z' ? letter - 'A' + 1 : 0;
  } else {
    k.shift |= shift;
  }
  return k;
}

}  // namespace forms::script
