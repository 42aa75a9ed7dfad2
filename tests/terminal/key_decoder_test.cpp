/*
 * Pins down how terminal input becomes the key and mouse events of forms. Most tests run a table
 * of cases through one decoding function, with SCOPED_TRACE telling which case failed. KeyDecoder
 * is the stateful part: it holds back an Esc until the next input, the passing of time or a flush
 * decides what it means. Times are handed in as milliseconds, so the tests neither sleep nor open
 * a terminal.
 */
#include "forms/terminal/key_decoder.hpp"

#include <gtest/gtest.h>

#include <ostream>

#define NCURSES_NOMACROS
#include <curses.h>

namespace forms {
// GoogleTest finds PrintTo by argument-dependent lookup, so these two must stand in the namespace
// of the event types. In the test's own namespace they would be passed over and a failed
// comparison would print in the generic form.
void PrintTo(const KeyEvent& k, std::ostream* os) {
  *os << "{code " << k.code << ", shift " << k.shift << ", ch " << k.ch << "}";
}
void PrintTo(const MouseEvent& m, std::ostream* os) {
  // Whatever is neither press nor release prints as wheel, so a further kind would need its own
  // branch here. For a wheel event the button printed is the direction, -1 for up and 1 for down.
  const char* kind = m.kind == MouseEvent::Kind::press     ? "press"
                     : m.kind == MouseEvent::Kind::release ? "release"
                                                           : "wheel";
  *os << "{" << kind << " " << m.button
      << " shift " << m.shift << " at " << m.col << "," << m.row << "}";
}
}  // namespace forms

namespace key_decoder_test {

namespace {

using forms::KeyEvent;
using forms::MouseEvent;
using forms::terminal::KeyDecoder;
using forms::terminal::RawInput;
namespace key = forms::key;
namespace sh = forms::shift_state;

// Curses key codes start above 255 and overlap the numbers of Unicode characters, so the kind has
// to travel with the number.
constexpr RawInput chr(int c) { return {RawInput::Kind::character, c}; }
constexpr RawInput code(int c) { return {RawInput::Kind::key, c}; }

TEST(KeyDecoder, Characters) {
  struct Case {
    char32_t ch;
    std::optional<KeyEvent> key;
  };
  // The code of a letter is its capital, and ch is the byte in code page 850. Control characters
  // map back by adding 64: 1 gives 'A' with Ctrl and 26 gives 'Z'. The numbers 8, 9, 10, 13 and 27
  // are exceptions, taken as Backspace, Tab, Enter and Esc. '!' is 33 and is lifted by 256 to 289,
  // clear of the key code its note mentions.
  const Case cases[] = {
      {U'a', KeyEvent{'A', 0, 'a'}},
      {U'A', KeyEvent{'A', sh::shift, 'A'}},
      {U'1', KeyEvent{'1', 0, '1'}},
      {U'=', KeyEvent{'=', 0, '='}},
      {U' ', KeyEvent{key::space, 0, ' '}},
      {U'!', KeyEvent{256 + '!', 0, '!'}},  // not PgUp
      {U'\u00E9', KeyEvent{130, 0, 130}},  // é in code page 850
      {U'\u00E6', KeyEvent{145, 0, 145}},  // æ, also what xterm sends for Alt+f
      {8, KeyEvent{key::backspace, 0, 8}},
      {127, KeyEvent{key::backspace, 0, 8}},
      {9, KeyEvent{key::tab, 0, 9}},
      {13, KeyEvent{key::enter, 0, 13}},
      {10, KeyEvent{key::enter, 0, 13}},
      {27, KeyEvent{key::escape, 0, 27}},
      {1, KeyEvent{'A', sh::ctrl, 1}},
      {26, KeyEvent{'Z', sh::ctrl, 26}},
      {0, KeyEvent{key::space, sh::ctrl, 0}},
      {U'\u263A', std::nullopt},  // ☺ typed is not Ctrl+A
      {U'\u4E2D', std::nullopt},  // not in the code page
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.ch));
    EXPECT_EQ(forms::terminal::decode_character(c.ch), c.key);
  }
}

TEST(KeyDecoder, CursesKeyCodes) {
  // Extra keys are looked up by number beside the curses constants. 600 lies above KEY_MAX and is
  // known through this table alone; 601 is in neither and decodes to nothing.
  const forms::terminal::ExtraKey extra[] = {{600, KeyEvent{key::left, sh::ctrl, 0}}};
  struct Case {
    int curses_code;
    std::optional<KeyEvent> key;
  };
  // Function keys come in blocks of twelve, one for each shift state: 26 is 2 * 12 + 2, so F2 in
  // the Ctrl block, and 63 is 5 * 12 + 3, so F3 with Alt and Shift. Curses numbers function keys
  // up to 63, so 64 must not be read as F4 of that last block. KEY_C3 is the lower right key of
  // the keypad and counts as PgDn, while the KEY_B2 in its centre gives nothing.
  const Case cases[] = {
      {KEY_F(1), KeyEvent{key::f1, 0, 0}},
      {KEY_F(10), KeyEvent{key::f10, 0, 0}},
      {KEY_F(12), KeyEvent{key::f12, 0, 0}},
      {KEY_F(13), KeyEvent{key::f1, sh::shift, 0}},
      {KEY_F(26), KeyEvent{key::f2, sh::ctrl, 0}},
      {KEY_F(49), KeyEvent{key::f1, sh::alt, 0}},
      {KEY_F(63), KeyEvent{key::f3, sh::alt | sh::shift, 0}},
      {KEY_F(64), std::nullopt},
      {KEY_UP, KeyEvent{key::up, 0, 0}},
      {KEY_NPAGE, KeyEvent{key::page_down, 0, 0}},
      {KEY_HOME, KeyEvent{key::home, 0, 0}},
      {KEY_IC, KeyEvent{key::insert, 0, 0}},
      {KEY_DC, KeyEvent{key::del, 0, 0}},
      {KEY_SDC, KeyEvent{key::del, sh::shift, 0}},
      {KEY_SLEFT, KeyEvent{key::left, sh::shift, 0}},
      {KEY_BACKSPACE, KeyEvent{key::backspace, 0, 8}},
      {KEY_ENTER, KeyEvent{key::enter, 0, 13}},
      {KEY_BTAB, KeyEvent{key::tab, sh::shift, 9}},
      {KEY_C3, KeyEvent{key::page_down, 0, 0}},
      {KEY_B2, std::nullopt},
      {600, KeyEvent{key::left, sh::ctrl, 0}},
      {601, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.curses_code);
    EXPECT_EQ(forms::terminal::decode_key_code(c.curses_code, extra), c.key);
  }
}

TEST(KeyDecoder, EscapePrefixAndTiming) {
  struct Input {
    RawInput in;
    int at_ms;
  };
  struct Case {
    const char* name;
    std::vector<Input> inputs;
    int expire_at_ms;  // then asked for a held Esc at this time; -1 not asked
    std::vector<KeyEvent> keys;
  };
  const KeyEvent esc{key::escape, 0, 27};
  // An Esc followed in time by a key becomes Alt with that key, and ch is then 0. Digits turn into
  // function keys instead, and a second Esc merges with the first. With x at 30 ms the wait has
  // run out, so that one feed returns both the Esc and a plain X. The 10 ms and 20 ms cases pin
  // the wait between those two times. In the last case the second Esc is held in its turn, from 30
  // ms, until expire is asked at 60.
  const std::vector<Case> cases = {
      {"plain key", {{chr('q'), 0}}, -1, {{'Q', 0, 'q'}}},
      {"Alt+letter", {{chr(27), 0}, {chr('x'), 1}}, -1, {{'X', sh::alt, 0}}},
      {"Alt+Shift+letter", {{chr(27), 0}, {chr('X'), 1}}, -1, {{'X', sh::alt | sh::shift, 0}}},
      {"Esc digit is an F-key", {{chr(27), 0}, {chr('5'), 1}}, -1, {{key::f5, 0, 0}}},
      {"Esc 0 is F10", {{chr(27), 0}, {chr('0'), 1}}, -1, {{key::f10, 0, 0}}},
      {"Alt+arrow", {{chr(27), 0}, {code(KEY_LEFT), 1}}, -1, {{key::left, sh::alt, 0}}},
      {"Ctrl+Alt+letter", {{chr(27), 0}, {chr(1), 1}}, -1, {{'A', sh::ctrl | sh::alt, 0}}},
      {"Esc Esc is one Esc", {{chr(27), 0}, {chr(27), 1}}, -1, {esc}},
      {"lone Esc once its time is up", {{chr(27), 0}}, 20, {esc}},
      {"Esc still held", {{chr(27), 0}}, 10, {}},
      {"late key after Esc", {{chr(27), 0}, {chr('x'), 30}}, -1, {esc, {'X', 0, 'x'}}},
      {"late Esc after Esc", {{chr(27), 0}, {chr(27), 30}}, 60, {esc, esc}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own decoder, or an Esc still held at the end of one case would change
    // the first key of the next.
    KeyDecoder d;
    std::vector<KeyEvent> got;
    for (const Input& i : c.inputs) {
      // One feed can return no event, one or several, so the results are appended in order and
      // compared as a whole.
      auto keys = d.feed(i.in, std::chrono::milliseconds(i.at_ms));
      got.insert(got.end(), keys.begin(), keys.end());
    }
    if (c.expire_at_ms >= 0)
      if (auto k = d.expire(std::chrono::milliseconds(c.expire_at_ms))) got.push_back(*k);
    EXPECT_EQ(got, c.keys);
  }
}

TEST(KeyDecoder, HeldEscapeDeadlineAndFlush) {
  KeyDecoder d;
  EXPECT_EQ(d.deadline(), std::nullopt);
  // The deadline counts from the arrival of the Esc, here 100 ms plus esc_wait. flush gives up the
  // held Esc without waiting for it and clears the deadline, so a second flush has nothing to
  // return.
  EXPECT_TRUE(d.feed(chr(27), std::chrono::milliseconds(100)).empty());
  EXPECT_EQ(d.deadline(), std::chrono::milliseconds(100) + KeyDecoder::esc_wait);
  EXPECT_LE(KeyDecoder::esc_wait, std::chrono::milliseconds(25));  // with curses' 25: ≤ 50 ms
  EXPECT_EQ(d.flush(), (KeyEvent{key::escape, 0, 27}));
  EXPECT_EQ(d.deadline(), std::nullopt);
  EXPECT_EQ(d.flush(), std::nullopt);
}

TEST(KeyDecoder, MouseReports) {
  using K = MouseEvent::Kind;
  struct Case {
    const char* name;
    std::uint64_t state;
    int x, y;
    std::vector<MouseEvent> events;
  };
  // Positions count from 0 on a screen of 80 by 25: 79,24 is accepted, while column 80 or row 25
  // is outside. Presses and wheel turns out there are dropped, but a release is kept with its
  // position, so a button pressed inside and let go outside still gets its release. Curses button
  // 3 becomes button 2, and the middle button is ignored. A report with both bits set gives the
  // press before the release.
  const std::vector<Case> cases = {
      {"left press", BUTTON1_PRESSED, 10, 5, {{K::press, 1, 0, 10, 5}}},
      {"left release", BUTTON1_RELEASED, 10, 5, {{K::release, 1, 0, 10, 5}}},
      {"right press with Shift", BUTTON3_PRESSED | BUTTON_SHIFT, 79, 24,
       {{K::press, 2, sh::shift, 79, 24}}},
      {"Ctrl and Alt", BUTTON1_PRESSED | BUTTON_CTRL | BUTTON_ALT, 0, 0,
       {{K::press, 1, sh::ctrl | sh::alt, 0, 0}}},
      {"press and release at once", BUTTON1_PRESSED | BUTTON1_RELEASED, 3, 4,
       {{K::press, 1, 0, 3, 4}, {K::release, 1, 0, 3, 4}}},
      {"press in the margin", BUTTON1_PRESSED, 85, 5, {}},
      {"release in the margin", BUTTON1_RELEASED, 85, 30, {{K::release, 1, 0, 85, 30}}},
      {"middle button", BUTTON2_PRESSED, 1, 1, {}},
      {"wheel up", BUTTON4_PRESSED, 40, 12, {{K::wheel, -1, 0, 40, 12}}},
      {"wheel down", BUTTON5_PRESSED, 0, 24, {{K::wheel, +1, 0, 0, 24}}},
      {"wheel down with Ctrl", BUTTON5_PRESSED | BUTTON_CTRL, 79, 0,
       {{K::wheel, +1, sh::ctrl, 79, 0}}},
      {"wheel in the margin", BUTTON4_PRESSED, 80, 3, {}},
      {"wheel below the screen", BUTTON5_PRESSED, 3, 25, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(forms::terminal::decode_mouse(c.state, c.x, c.y), c.events);
  }
}

TEST(KeyDecoder, KeysThatPassASmallTerminal) {
  const KeyEvent esc{key::escape, 0, 27};
  struct Case {
    const char* name;
    KeyEvent key;
    std::vector<KeyEvent> passed;
  };
  // The code alone does not decide: Ctrl+Q has the same code 'Q' as q but is held back because of
  // its shift state. Alt with a passing key is split into Esc and that key, with ch filled in
  // again, such as 13 for Enter. Alt+x is not split, so its Esc is not passed either.
  const std::vector<Case> cases = {
      {"Esc", esc, {esc}},
      {"q", {'Q', 0, 'q'}, {{'Q', 0, 'q'}}},
      {"Q", {'Q', sh::shift, 'Q'}, {{'Q', sh::shift, 'Q'}}},
      {"Enter", {key::enter, 0, 13}, {{key::enter, 0, 13}}},
      {"Left", {key::left, 0, 0}, {{key::left, 0, 0}}},
      {"Right", {key::right, 0, 0}, {{key::right, 0, 0}}},
      {"Tab", {key::tab, 0, 9}, {{key::tab, 0, 9}}},
      {"Shift+Tab", {key::tab, sh::shift, 9}, {{key::tab, sh::shift, 9}}},
      // Esc then the key, quickly: both keys.
      {"Esc Enter", {key::enter, sh::alt, 0}, {esc, {key::enter, 0, 13}}},
      {"Esc q", {'Q', sh::alt, 0}, {esc, {'Q', 0, 'q'}}},
      {"Esc Right", {key::right, sh::alt, 0}, {esc, {key::right, 0, 0}}},
      // Everything else waits for a larger terminal.
      {"x", {'X', 0, 'x'}, {}},
      {"Ctrl+Q", {'Q', sh::ctrl, 17}, {}},
      {"Ctrl+S", {'S', sh::ctrl, 19}, {}},
      {"Alt+x", {'X', sh::alt, 0}, {}},
      {"Ctrl+Alt+Q", {'Q', sh::ctrl | sh::alt, 0}, {}},
      {"Ctrl+Left", {key::left, sh::ctrl, 0}, {}},
      {"Up", {key::up, 0, 0}, {}},
      {"Space", {key::space, 0, ' '}, {}},
      {"F10", {key::f10, 0, 0}, {}},
      {"Esc 5 (F5)", {key::f5, 0, 0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(forms::terminal::keys_for_small_terminal(c.key), c.passed);
  }
}

}  // namespace

}  // namespace key_decoder_test
