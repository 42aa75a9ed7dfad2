/*
 * Drives annotations::edit_region with scripted keys on a fake screen and checks the cells, the
 * cursor, the colours and the returned text. A test builds a key sequence with + and *, hands it
 * to an Editor, and the editor pulls the keys one by one out of FakeAccess, which first notes what
 * the screen shows at that moment. The cursor is therefore judged at the last key read, so a
 * script has to end with a finishing key such as F10 or Esc. Most behaviour is laid out in tables
 * that check() runs with a new Editor for each entry, while tests that need state carried between
 * calls run one Editor twice.
 */
#include "annotations/region_editor.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace region_editor_test {

namespace {

using annotations::EditorState;
using annotations::EditResult;
using forms::Cell;
using forms::CursorShape;
using forms::KeyEvent;
namespace key = forms::key;
namespace shift_state = forms::shift_state;

// Nothing here catches this, so a script that lacks its finishing key ends the test with an
// exception, which gtest reports as a failure.
struct OutOfKeys {};

// What the screen showed when the editor asked for a key.
struct Seen {
  // Screen coordinates, not region ones; Editor::col and Editor::row_of_cursor subtract the
  // region's corner.
  int col, row;
  CursorShape shape;
  Cell insert_flag, wrap_flag;  // row 24, columns 1 and 3
};

// A screen and a queue of keys; running out of keys throws, so a test never hangs.
class FakeAccess : public forms::ScreenAccess {
 public:
  forms::Screen& screen() override { return screen_; }
  KeyEvent read_key() override {
    if (keys.empty()) throw OutOfKeys{};
    // Noted before the key is handed over, so entry i shows the effect of the i keys before it.
    // The effect of the last key is never in here; it has to be read from the screen after the
    // run.
    seen.push_back({screen_.cursor_col(), screen_.cursor_row(), screen_.cursor_shape(),
                    screen_.get(1, 24), screen_.get(3, 24)});
    KeyEvent k = keys.front();
    keys.pop_front();
    return k;
  }

  // Outlives a single run, so tests can prepare cells before it and read the result after it.
  forms::Screen screen_;
  std::deque<KeyEvent> keys;
  std::vector<Seen> seen;
};

// Key sequences: a KeyEvent, or a string typed character by character, joined with +.
struct Keys : std::vector<KeyEvent> {
  Keys() = default;
  // Implicit on purpose: a table entry can give a single KeyEvent as its whole sequence, and
  // operator+ accepts bare KeyEvents on either side.
  Keys(KeyEvent k) : std::vector<KeyEvent>{k} {}
  Keys(std::string_view typed) {
    // The cast keeps characters above 127 from turning into negative codes where char is signed.
    for (char c : typed) push_back(forms::key_for_char(static_cast<unsigned char>(c)));
  }
  // Needed beside the string_view constructor: a literal would otherwise take two user-defined
  // conversions to become Keys, and the language applies only one implicitly.
  Keys(const char* typed) : Keys(std::string_view(typed)) {}
  explicit Keys(std::vector<KeyEvent> keys) : std::vector<KeyEvent>(std::move(keys)) {}
};
Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// A count of 0 gives an empty sequence, which at() relies on for the first row and column. A
// negative count would convert to a huge size and throw.
Keys operator*(int n, const KeyEvent& k) {
  return Keys(std::vector<KeyEvent>(n, k));
}

KeyEvent named(int code) {
  return {code, shift_state::none, 0};
}
KeyEvent ctrl(int code) {
  return {code, shift_state::ctrl, 0};
}
KeyEvent alt(int code) {
  return {code, shift_state::alt, 0};
}

const KeyEvent esc{key::escape, 0, 27};
const KeyEvent enter{key::enter, 0, 13};
const KeyEvent backspace{key::backspace, 0, 8};
const KeyEvent tab{key::tab, 0, 9};
const KeyEvent shift_tab{key::tab, shift_state::shift, 0};
const KeyEvent right = named(key::right), left = named(key::left), up = named(key::up),
               down = named(key::down), home = named(key::home), end = named(key::end),
               del = named(key::del), ins = named(key::insert), f10 = named(key::f10);

// From the region's top-left cell to (col, row) of the region.
Keys at(int col, int row) {
  // Built from real cursor keys, so it holds only while the editor starts in the top-left cell.
  // PaintsInTheTopLeftColour checks that start.
  return row * down + col * right;
}

std::string trim(std::string s) {
  // For an all-blank string find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
  // string is erased. Only blanks go: a character 0 stays and shows up in the comparisons.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The footnote region: columns 17..76 from row 20 down, as many rows as a test needs.
constexpr int left_col = 17, right_col = 76, top_row = 20, width = 60;

// State and screen persist across run() calls on the same object; that is how the tests see the
// modes and the cut row carry over.
struct Editor {
  EditorState state;
  FakeAccess access;

  EditResult run(int rows, std::string_view text, const Keys& keys) {
    // Replaces the queue, so keys left unread by an earlier run cannot leak into this one.
    access.keys.assign(keys.begin(), keys.end());
    access.seen.clear();
    // The bottom row is inclusive: with top_row 20, two rows are 20 and 21.
    return annotations::edit_region(access, state, left_col, right_col, top_row, top_row + rows - 1,
                                    text);
  }
  // Row r of the region, trailing blanks trimmed.
  std::string row(int r) const {
    return trim(access.screen_.row_cp850(top_row + r).substr(left_col, width));
  }
  // The cursor, from the region's top-left cell, when the last key was read.
  int col() const { return access.seen.back().col - left_col; }
  // Like col(), this needs a run that read at least one key, because back() on an empty vector is
  // undefined.
  int row_of_cursor() const { return access.seen.back().row - top_row; }
};

// The region's text from one string per row.
std::string region_text(const std::vector<std::string>& rows) {
  std::string text;
  // Each entry is padded or cut to exactly 60 characters, so row r starts at offset 60 * r.
  // Without the padding, the second row's text would continue in the first.
  for (const auto& r : rows) text += (r + std::string(width, ' ')).substr(0, width);
  return text;
}

struct Case {
  const char* name;
  std::vector<std::string> rows;   // given text, one entry per region row
  Keys keys;                       // F10 is added
  std::vector<std::string> after;  // the rows afterwards, trailing blanks trimmed
  int col = 0, row = 0;            // the cursor afterwards
  // These come last and have defaults, so an entry that only turns wrapping off must still spell
  // out col, row and insert before it.
  bool insert = true, wrap = true;
};

void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new Editor per case keeps modes, cut row and screen from one entry out of the next.
    Editor ed;
    ed.state.insert_mode = c.insert;
    ed.state.word_wrap = c.wrap;
    int rows = static_cast<int>(c.rows.size());
    // The added F10 ends the edit, and reading it records the cursor as the case's own last key
    // left it.
    EditResult result = ed.run(rows, region_text(c.rows), c.keys + f10);
    EXPECT_EQ(result.exit_code, annotations::edit_finished);
    std::vector<std::string> after;
    for (int r = 0; r < rows; ++r) after.push_back(ed.row(r));
    EXPECT_EQ(after, c.after);
    EXPECT_EQ(ed.col(), c.col);
    EXPECT_EQ(ed.row_of_cursor(), c.row);
  }
}

// Exactly 60 characters, one full row, and each digit shows its column modulo 10, so a shift is
// easy to spot.
const std::string digits = "012345678901234567890123456789012345678901234567890123456789";
std::string a_run(int n) {
  return std::string(n, 'a');
}
std::string sp(int n) {
  return std::string(n, ' ');
}

TEST(RegionEditor, TabStopsEveryFiveColumnsUntilFiveFromTheRightEdge) {
  // Stops lie at 17 + 5n, up to 67. The next would be 72, but from 67 onwards Tab goes straight to
  // the right column, 76, and stays there.
  struct {
    int from, to;
  } stops[] = {{17, 22}, {18, 22}, {21, 22}, {22, 27}, {62, 67},
               {66, 67}, {67, 76}, {71, 76}, {76, 76}};
  for (bool insert : {true, false}) {
    for (auto s : stops) {
      SCOPED_TRACE(testing::Message() << "from " << s.from << (insert ? " insert" : " over"));
      Editor ed;
      ed.state.insert_mode = insert;
      ed.run(2, "", at(s.from - left_col, 0) + tab + f10);
      EXPECT_EQ(ed.col() + left_col, s.to);
    }
  }
  // From column 2 the next stop is 5, so insert mode puts three blanks before "cdef". On the full
  // row five blanks go in and the last five digits fall off. Column 52 lies past the last stop at
  // 50, so the cursor jumps to 59 without inserting.
  check({
      {"insert mode moves the text to the stop", {"abcdef"}, at(2, 0) + tab, {"ab   cdef"}, 5},
      {"text pushed past the edge is lost", {digits}, tab, {sp(5) + digits.substr(0, 55)}, 5},
      {"overwrite mode only moves", {"abcdef"}, at(2, 0) + tab, {"abcdef"}, 5, 0, false},
      {"to the right column moves no text", {"abcdef"}, at(52, 0) + tab, {"abcdef"}, 59},
  });
}

TEST(RegionEditor, ShiftTab) {
  // From column 7 the target is 2, and insert mode removes the five characters between, "cdefg".
  // From column 3 the target would be -2, so it stops at 0 and only "abc" goes.
  check({
      {"insert: five back, taking them", {"abcdefghij"}, at(7, 0) + shift_tab, {"abhij"}, 2},
      {"overwrite: five back", {"abcdefghij"}, at(7, 0) + shift_tab, {"abcdefghij"}, 2, 0, false},
      {"insert near the left edge: all before the cursor go",
       {"abcdefghij"},
       at(3, 0) + shift_tab,
       {"defghij"},
       0},
      {"overwrite near the left edge: to the left column",
       {"abcdefghij"},
       at(3, 0) + shift_tab,
       {"abcdefghij"},
       0,
       0,
       false},
      {"insert in the left column: nothing", {"abcdefghij"}, shift_tab, {"abcdefghij"}, 0},
  });
}

TEST(RegionEditor, WordMoves) {
  //                     0    5   9
  const std::string row = "one  two three";
  // Word-left does not stop at the start of the word it is in: from column 11, inside "three", it
  // goes to 5, not 9. From blanks it goes to the start of the nearest word on the left, so column
  // 30 gives 9.
  const KeyEvent word_right = ctrl(key::right), word_left = ctrl(key::left);
  check({
      {"right from a word start", {row}, word_right, {row}, 5},
      {"right from inside a word", {row}, at(1, 0) + word_right, {row}, 5},
      {"right from a blank", {row}, at(3, 0) + word_right, {row}, 5},
      {"right from the last word stops in the right column",
       {row},
       at(9, 0) + word_right,
       {row},
       59},
      {"right never leaves the row", {row, "next"}, at(59, 0) + word_right, {row, "next"}, 59},
      {"left from a word start", {row}, at(9, 0) + word_left, {row}, 5},
      {"left from inside a word goes to the word before", {row}, at(11, 0) + word_left, {row}, 5},
      {"left from a blank", {row}, at(8, 0) + word_left, {row}, 5},
      {"left into the first word", {row}, at(6, 0) + word_left, {row}, 0},
      {"left from far blanks", {row}, at(30, 0) + word_left, {row}, 9},
      {"left stops in the left column", {row}, at(2, 0) + word_left, {row}, 0},
  });
}

TEST(RegionEditor, CursorKeysStayInsideTheRegion) {
  // End goes to the cell after the last non-blank, so "ab d" gives 4. A full row would give 60,
  // outside the region, and is held at 59. A blank row gives 59 as well, not 0.
  check({
      {"up on the top row", {"ab", "cd"}, at(1, 0) + up, {"ab", "cd"}, 1, 0},
      {"left in the left column", {"ab", "cd"}, at(0, 1) + left, {"ab", "cd"}, 0, 1},
      {"right on the last column", {"ab", "cd"}, at(59, 0) + right, {"ab", "cd"}, 59, 0},
      {"down on the bottom row", {"ab", "cd"}, at(3, 1) + down, {"ab", "cd"}, 3, 1},
      {"home", {"ab"}, at(9, 0) + home, {"ab"}, 0},
      {"ctrl+end", {"ab"}, ctrl(key::end), {"ab"}, 59},
      {"ctrl+home", {"ab", "cd"}, at(9, 1) + ctrl(key::home), {"ab", "cd"}, 0, 0},
      {"end after the last non-blank", {"ab d"}, end, {"ab d"}, 4},
      {"end on a full row", {digits}, end, {digits}, 59},
      {"end on a blank row", {""}, end, {""}, 59},
  });
}

TEST(RegionEditor, RowEdits) {
  // The F4 case uses '`' and '{', the neighbours of 'a' and 'z' in ASCII, to pin both ends of the
  // range, and a byte above 127 that must stay as it is. The Ctrl+L case matters elsewhere too:
  // the backspace test uses that key as a neutral one.
  check({
      {"del", {"abcdef"}, at(2, 0) + del, {"abdef"}, 2},
      {"f6 blanks to the edge", {"abcdef"}, at(2, 0) + named(key::f6), {"ab"}, 2},
      {"alt+e blanks to the edge", {"abcdef"}, at(2, 0) + alt('E'), {"ab"}, 2},
      {"f3 left-aligns", {"   ab  c"}, at(5, 0) + named(key::f3), {"ab  c"}, 0},
      {"alt+l left-aligns", {"   ab  c"}, alt('L'), {"ab  c"}, 0},
      {"f4 upper-cases a..z only",
       {"abc xyz \x81{@`"},
       at(4, 0) + named(key::f4),
       {"ABC XYZ \x81{@`"},
       0},
      {"alt+b upper-cases", {"abc"}, alt('B'), {"ABC"}, 0},
      {"alt+k blanks the region", {"abc", "def"}, at(2, 1) + alt('K'), {"", ""}, 0, 0},
      {"backspace in insert mode", {"abcd"}, at(2, 0) + backspace, {"acd"}, 1},
      {"backspace in overwrite mode", {"abcd"}, at(2, 0) + backspace, {"abcd"}, 1, 0, false},
      {"ctrl+l does nothing", {"abcd"}, at(2, 0) + ctrl('L'), {"abcd"}, 2},
  });
}

TEST(RegionEditor, CentringInASixtyColumnRow) {
  // The blanks put in front are (60 - length) / 2 rounded down, with outer blanks not counted: 2
  // letters give 29, 3 give 28, 1 gives 29. "a  b" counts as 4 and gives 28. The cursor ends in
  // the left column wherever it was.
  check({
      {"two letters", {"ab"}, named(key::f5), {sp(29) + "ab"}, 0},
      {"two letters after blanks", {"   ab"}, at(4, 0) + named(key::f5), {sp(29) + "ab"}, 0},
      {"three letters round to the left", {"abc"}, alt('J'), {sp(28) + "abc"}, 0},
      {"one letter", {"a"}, named(key::f5), {sp(29) + "a"}, 0},
      {"inner blanks kept", {"  a  b"}, named(key::f5), {sp(28) + "a  b"}, 0},
      {"full row unchanged", {digits}, named(key::f5), {digits}, 0},
      {"blank row stays blank", {""}, named(key::f5), {""}, 0},
  });
}

TEST(RegionEditor, Enter) {
  const std::vector<std::string> rows = {"hello world", "second", "third"};
  // Splitting at column 6 leaves "hello " above and opens a row for "world"; "second" moves down
  // and "third" drops off the bottom. On the bottom row there is no place for the new row, so
  // insert mode leaves text and cursor alone.
  check({
      {"insert mode splits the row", rows, at(6, 0) + enter, {"hello", "world", "second"}, 0, 1},
      {"insert mode on the bottom row: nothing", rows, at(2, 2) + enter, rows, 2, 2},
      {"insert mode in the right column: next row", rows, at(59, 0) + enter, rows, 0, 1},
      {"overwrite mode: next row", rows, at(6, 0) + enter, rows, 0, 1, false},
      {"overwrite mode on the bottom row: its left column", rows, at(6, 2) + enter, rows, 0, 2,
       false},
  });
}

TEST(RegionEditor, Typing) {
  // At the right edge without wrapping the cursor stays in column 59, so x, y and z land in the
  // same cell and z remains. The Alt+Q event carries the character 'q' yet types 0, so the shift
  // state outweighs the character. The three zeros are built with a count because a literal would
  // end at the first one.
  check({
      {"insert pushes the row", {"abc"}, at(1, 0) + "xy", {"axybc"}, 3},
      {"overwrite replaces", {"abc"}, at(1, 0) + "x", {"axc"}, 2, 0, false},
      {"insert at the right edge without wrap replaces the last character",
       {digits},
       ctrl(key::end) + "xyz",
       {digits.substr(0, 59) + "z"},
       59,
       0,
       true,
       false},
      {"printable characters sharing codes with named keys", {""}, "#$%&'(!\"", {"#$%&'(!\""}, 8},
      {"keys without a character and alt or ctrl combinations type 0",
       {"ab"},
       named(key::f1) + KeyEvent{'Q', shift_state::alt, 'q'} + ctrl(key::up),
       {std::string(3, '\0') + "ab"},
       3},
      {"ctrl+letter types its control character", {""}, ctrl('A') + ctrl('C'), {"\x01\x03"}, 2},
  });
}

TEST(RegionEditor, WordWrap) {
  // Wrapping happens as a character goes into column 59. After 53 a's and a blank, 'r' is that
  // character: "wxyzqr" moves down and 's' follows it, leaving the cursor at 7. With no blank to
  // break at, the cursor returns to column 0 of the same row, so 'c' lands in front. A blank typed
  // in column 59 is not written; the sixtieth 'a' survives.
  check({
      {"the word moves to an opened row",
       {a_run(53), "next", ""},
       end + " wxyzqrs",
       {a_run(53), "wxyzqrs", "next"},
       7,
       1},
      {"overwrite mode writes the word over the next row",
       {a_run(53), digits.substr(0, 10)},
       end + " wxyzqrs",
       {a_run(53), "wxyzqrs789"},
       7,
       1,
       false},
      {"no blank: typed in the left column, pushing the row",
       {a_run(59), ""},
       end + "bc",
       {"c" + a_run(59), ""},
       1,
       0},
      {"no blank in overwrite mode",
       {a_run(59), ""},
       end + "bc",
       {"c" + a_run(58) + "b", ""},
       1,
       0,
       false},
      {"a blank in the right column opens a row",
       {a_run(60), "next", ""},
       ctrl(key::end) + " ",
       {a_run(60), "", "next"},
       0,
       1},
      {"a blank in the right column in overwrite mode",
       {a_run(60), "next"},
       ctrl(key::end) + " ",
       {a_run(60), "next"},
       0,
       1,
       false},
      {"no wrap on the bottom row", {"", a_run(60)}, at(59, 1) + "b", {"", a_run(59) + "b"}, 59, 1},
      {"wrap off",
       {a_run(53) + " xyzqrt"},
       ctrl(key::end) + "s",
       {a_run(53) + " xyzqrs"},
       59,
       0,
       true,
       false},
  });
}

TEST(RegionEditor, BackspaceInTheLeftColumnJoinsOnTheSecondPress) {
  const std::string first = "first";
  // The second press removes the row and puts its first character in column 59 of the row above.
  // Each further press takes out a blank before the cursor and lets one more character in: after
  // four presses "sec" starts at column 57, 5 letters plus 52 blanks. The Ctrl+L case shows that
  // only consecutive presses count.
  check({
      {"first press does nothing",
       {first, "second"},
       at(0, 1) + backspace,
       {first, "second"},
       0,
       1},
      {"second press shows the first character at the end of the row above",
       {first, "second", "third"},
       at(0, 1) + 2 * backspace,
       {first + sp(54) + "s", "third", ""},
       59,
       0},
      {"further presses bring more of it",
       {first, "second"},
       at(0, 1) + 4 * backspace,
       {first + sp(52) + "sec", ""},
       57,
       0},
      {"on the top row the row is blanked", {first, "second"}, 2 * backspace, {"", "second"}, 0, 0},
      {"another key in between starts over",
       {first, "second"},
       at(0, 1) + backspace + ctrl('L') + backspace,
       {first, "second"},
       0,
       1},
  });
}

TEST(RegionEditor, CutAndPasteRow) {
  struct {
    const char* name;
    KeyEvent cut, paste;
  } pairs[] = {
      {"f8 f9", named(key::f8), named(key::f9)},
      {"alt+c alt+p", alt('C'), alt('P')},
      {"ctrl+y ctrl+u", ctrl('Y'), ctrl('U')},
      {"ctrl+y ctrl+p", ctrl('Y'), ctrl('P')},
  };
  for (const auto& p : pairs) {
    SCOPED_TRACE(p.name);
    // A new Editor per pair, so the row pasted below can only come from this pair's own cut key.
    Editor ed;
    ed.run(3, region_text({"one", "two", "three"}), p.cut + f10);
    EXPECT_EQ(ed.row(0), "two");
    EXPECT_EQ(ed.row(1), "three");
    EXPECT_EQ(ed.row(2), "");
    // The cut row is kept from one call to the next.
    ed.run(2, region_text({"abc", "def"}), down + p.paste + f10);
    EXPECT_EQ(ed.row(0), "abc");
    EXPECT_EQ(ed.row(1), "one");
    EXPECT_EQ(ed.col(), 0);
  }
}

TEST(RegionEditor, PasteBeforeAnyCutWritesCharacterZero) {
  Editor ed;
  EditResult result = ed.run(2, "abc", named(key::f9) + f10);
  // Compared on the returned text, where character 0 and a blank differ; the UTF-8 row shows both
  // as blanks.
  EXPECT_EQ(result.text.substr(0, width), std::string(width, '\0'));
  EXPECT_EQ(ed.access.screen_.row_utf8(top_row).substr(left_col, width), sp(width));
}

TEST(RegionEditor, FinishGivesTheCellsThenTheRestOfTheGivenText) {
  std::string given;
  // 500 characters against the 120 cells of a two-row region, so the result must also carry on
  // with text that was never on the screen.
  for (int i = 0; i < 500; ++i) given.push_back(static_cast<char>('A' + i % 26));
  for (KeyEvent finish : {f10, alt('X')}) {
    Editor ed;
    EditResult result = ed.run(2, given, "xy" + Keys(finish));
    EXPECT_EQ(result.exit_code, annotations::edit_finished);
    // Typing "xy" pushes characters 58 and 59 off the first row, and they are lost. From offset 60
    // on nothing changed, which covers both the second row and the part beyond the region: 2 + 58
    // + 440 = 500.
    EXPECT_EQ(result.text, "xy" + given.substr(0, 58) + given.substr(60));
  }
  Editor ed;
  EditResult result = ed.run(2, "abc", f10);
  // A shorter text comes back padded with blanks to 500 characters.
  EXPECT_EQ(result.text, "abc" + sp(497));
}

TEST(RegionEditor, EscGivesBackTheTextAndLeavesTheTyping) {
  Editor ed;
  EditResult result = ed.run(2, "abc", "xy" + Keys(esc));
  EXPECT_EQ(result.exit_code, annotations::edit_abandoned);
  EXPECT_EQ(result.text, "abc" + sp(497));
  // Abandoning restores the returned text only; the screen still shows what was typed.
  EXPECT_EQ(ed.row(0), "xyabc");
}

TEST(RegionEditor, PaintsInTheTopLeftColour) {
  Editor ed;
  forms::Screen& screen = ed.access.screen_;
  // The corner's colours, 14 on 1, must spread over the region, including the differently coloured
  // cell set next. The cell just left of the region must keep its own.
  screen.put(left_col, top_row, ' ', 14, 1);
  screen.put(left_col + 5, top_row + 1, ' ', 2, 3);
  screen.put(left_col - 1, top_row, ' ', 2, 3);
  ed.run(2, "abc", "x" + Keys(f10));
  EXPECT_EQ(ed.access.seen.front().col, left_col);
  EXPECT_EQ(ed.access.seen.front().row, top_row);
  for (int r = top_row; r < top_row + 2; ++r) {
    for (int c = left_col; c <= right_col; ++c) {
      EXPECT_EQ(screen.get(c, r).fore, 14) << c << "," << r;
      EXPECT_EQ(screen.get(c, r).back, 1) << c << "," << r;
    }
  }
  EXPECT_EQ(screen.get(left_col - 1, top_row), (Cell{' ', 2, 3}));
}

TEST(RegionEditor, ModeIndicatorsAndCursorShape) {
  Editor ed;
  forms::Screen& screen = ed.access.screen_;
  screen.put(1, 24, '?', 15, 4);
  screen.put(3, 24, '?', 0, 7);
  // Five toggles and F10 make six reads, one for each expected entry. The first entry precedes any
  // key, so it shows that a new state starts with both modes on.
  ed.run(2, "", Keys(ins) + alt('W') + alt('I') + ins + alt('W') + f10);
  struct {
    char insert, wrap;
    CursorShape shape;
  } expected[] = {
      {'I', 'W', CursorShape::thin}, {'_', 'W', CursorShape::tall}, {'_', '_', CursorShape::tall},
      {'I', '_', CursorShape::thin}, {'_', '_', CursorShape::tall}, {'_', 'W', CursorShape::tall},
  };
  // Stops the test on a mismatch, since the loop below indexes seen by the expected count.
  ASSERT_EQ(ed.access.seen.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const Seen& s = ed.access.seen[i];
    // Only the character changes; the colours are those the cell had before the run.
    EXPECT_EQ(s.insert_flag, (Cell{static_cast<unsigned char>(expected[i].insert), 15, 4}));
    EXPECT_EQ(s.wrap_flag, (Cell{static_cast<unsigned char>(expected[i].wrap), 0, 7}));
    EXPECT_EQ(s.shape, expected[i].shape);
  }
  EXPECT_EQ(screen.cursor_shape(), CursorShape::hidden);
  // The modes carry over to the next call.
  EXPECT_FALSE(ed.state.insert_mode);
  // Ends with Esc where the first run used F10, so the cursor is seen to be hidden after both ways
  // out.
  ed.run(2, "", Keys(esc));
  EXPECT_EQ(ed.access.seen.front().shape, CursorShape::tall);
  EXPECT_EQ(screen.cursor_shape(), CursorShape::hidden);
}

}  // namespace

}  // namespace region_editor_test
