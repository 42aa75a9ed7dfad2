// Footnotes on the reader window: the pane, the indicator bar, creating the footnote file and
// editing a page's footnote in place, with the files checked byte for byte.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "support/book_builder.hpp"
#include "support/scripted_reader.hpp"
#include "support/text_helpers.hpp"
#include "text/strings.hpp"
#include "text/number_text.hpp"

namespace footnotes_test {

using namespace testing_support;

namespace {

// A record is 4 bytes of stamp and two lines of 60, 4 + 60 + 60 = 124. The offsets in record_of,
// line1_of and line2_of and the file sizes checked below all rest on this layout.
constexpr std::size_t kRecord = 124;
const std::string kBlankLine(60, ' ');

std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}
// The block character takes three bytes in UTF-8, so kBar15 covers 15 cells but is 45 bytes long.
// Compare it as a whole string; its size() is not a cell count.
const std::string kBar15 = repeat("█", 15);
const std::string kBar60 = repeat("█", 60);

// One footnote record as it lies in the file: the stamp as a little-endian single, then the
// two lines of 60 bytes.
std::string note(float stamp, std::string_view line1, std::string_view line2) {
  std::string out;
  const auto bits = std::bit_cast<std::uint32_t>(stamp);
  // Shifting the bits out one byte at a time gives the little-endian order whatever the host's own
  // byte order is. A stamp of 2.5 has the bits 0x40200000 and is stored as 00 00 20 40.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
  out += pad(std::string(line1));
  out += pad(std::string(line2));
  return out;
}

// Records count from 1, like the book's pages: record 4 starts at byte 3 * 124 = 372. A start
// beyond the end of the file makes substr throw, so tests check the file's size before they cut
// records out of it.
std::string record_of(const std::string& file, int n) {
  return file.substr(static_cast<std::size_t>(n - 1) * kRecord, kRecord);
}

float stamp_of(const std::string& record) {
  std::uint32_t bits = 0;
  // Reverses the shifts in note(). The cast to unsigned char matters for bytes from 0x80 up: where
  // char is signed they would widen to negative values and set all the higher bits of the stamp.
  for (int i = 0; i < 4; ++i)
    bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(record[static_cast<std::size_t>(i)]))
            << (8 * i);
  return std::bit_cast<float>(bits);
}

// Bytes 0 to 3 are the stamp, 4 to 63 the first line and 64 to 123 the second. The lines come back
// with their padding, so expected values go through pad() too.
std::string line1_of(const std::string& record) { return record.substr(4, 60); }
std::string line2_of(const std::string& record) { return record.substr(64, 60); }

using text::trim;

// Not trimmed, unlike status(): a label that is off has to equal 15 blanks, and a shown number is
// compared padded to 15.
std::string label33(const forms::Screen& s) { return cells(s, 23, 1, 15); }
std::string status(const forms::Screen& s) { return trim(cells(s, 23, 20, 72)); }
std::string line_on(const forms::Screen& s, int k) { return cells(s, 3 + k, 17, 76); }

const std::string kEditing = "[ Esc - Exit No Changes ]    [ F10 - Save Exit ]";

// A book of two chapters (2 and 3 pages) and a footnote file whose records differ from one
// another; record 4 (chapter 2, page 2) is empty, record 2 holds bytes a line never shows
// plainly, and a sixth record lies beyond the book's pages.
std::string five_page_notes() {
  // All 60 bytes are set, so pad() has no blanks to add, and the bytes between the two ends stay
  // zero. Tests that save another record compare this one byte for byte and so notice any
  // conversion of it.
  std::string odd(60, '\0');
  odd[0] = static_cast<char>(219);
  odd[59] = static_cast<char>(0xFF);
  return note(2.5f, "note one", "second line") + note(-7, odd, "  two  ") +
         note(1e6f, "note three", "") + note(0, "", "") + note(3, "note five", "last") +
         note(9, "beyond", "the book");
}

// The default switch file turns the indicator on. An empty cft means that no switch file is
// written at all, which is a different case from a file holding 0.
ScriptedReader& five_page_book(ScriptedReader& r, std::string_view cft = "-1\r\n") {
  write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Notes Book", {2, 3}));
  r.dir.write_file("ABC.FOT", five_page_notes());
  if (!cft.empty()) r.dir.write_file("ABC.CFT", cft);
  return r;
}

// Down from chapter 1, page 1 to chapter 2, page 2: book page index 4.
void go_to_fourth_page(ScriptedReader& r) {
  // The three steps lead to chapter 1 page 2, chapter 2 page 1 and chapter 2 page 2. The check is
  // only queued here and runs during run_all, so a failing ASSERT leaves the lambda and not the
  // calling test.
  r.script.keys({"Down", "Down", "Down"});
  r.script.check([&](const forms::Screen&) {
    ASSERT_EQ(r.text_line(1), pad(generated_line(2, 2, 1))) << r.screen_text();
  });
}

// Runs the script to its end: every key taken and every check reached, no exit on the way.
void run_all(ScriptedReader& r) {
  // Keys and checks queued earlier are played here. The checks capture the tests' locals by
  // reference, so this call has to come while those are still alive, and expectations on the final
  // files belong after it.
  RunResult res = r.run();
  EXPECT_FALSE(res.exited) << res.report;
  EXPECT_EQ(r.script.remaining(), 0u) << r.screen_text();
}

// The open pane replaces exactly these lines with the bar and the two footnote lines, so finding
// the page's generated text on all three shows that the pane is closed.
void expect_page_lines_16_to_18(const ScriptedReader& r, const forms::Screen& s, int chapter, int page) {
  for (int k = 16; k <= 18; ++k)
    EXPECT_EQ(line_on(s, k), pad(generated_line(chapter, page, k))) << "line " << k << "\n" << r.screen_text();
}

// ---------------------------------------------------------------- the pane and the indicator

TEST(FootnotePane, TogglesOverTheLastThreeLines) {
  for (const char* toggle : {"X", "F8"}) {
    SCOPED_TRACE(toggle);
    ScriptedReader r;
    five_page_book(r, "");
    r.script.key(toggle).check([&](const forms::Screen& s) {
      EXPECT_EQ(line_on(s, 15), pad(generated_line(1, 1, 15)));
      EXPECT_EQ(line_on(s, 16), kBar60) << r.screen_text();
      EXPECT_EQ(line_on(s, 17), pad("note one"));
      EXPECT_EQ(line_on(s, 18), pad("second line"));
      EXPECT_EQ(label33(s), pad(text::number_text(2.5), 15));
    });
    // The pane stays open from page to page.
    r.script.key("Down").check([&](const forms::Screen& s) {
      EXPECT_EQ(r.text_line(1), pad(generated_line(1, 2, 1)));
      EXPECT_EQ(line_on(s, 16), kBar60);
      EXPECT_EQ(s.get(17, 20).ch, 219) << "line 1 as stored";
      EXPECT_EQ(line_on(s, 18), pad("  two  "));
      EXPECT_EQ(label33(s), pad(text::number_text(-7), 15));
    });
    r.script.key(toggle).check([&](const forms::Screen& s) {
      expect_page_lines_16_to_18(r, s, 1, 2);
      // This page has a footnote, with stamp -7, yet the label goes blank: there is no switch
      // file, so closing the pane leaves neither a number nor a bar.
      EXPECT_EQ(label33(s), std::string(15, ' ')) << "the indicator is off";
    });
    run_all(r);
  }
}

TEST(FootnotePane, EmptyRecordShowsNoNumber) {
  ScriptedReader r;
  five_page_book(r, "");
  go_to_fourth_page(r);
  r.script.key("X").check([&](const forms::Screen& s) {
    EXPECT_EQ(line_on(s, 16), kBar60);
    EXPECT_EQ(line_on(s, 17), kBlankLine);
    EXPECT_EQ(line_on(s, 18), kBlankLine);
    // Record 4 has stamp 0, which counts as no footnote. The label has to stay blank instead of
    // showing the number 0.
    EXPECT_EQ(label33(s), std::string(15, ' '));
  });
  run_all(r);
}

TEST(FootnotePane, NothingWithoutFootnoteFile) {
  ScriptedReader r;
  write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Plain Book", {2}));
  r.dir.write_file("ABC.CFT", "-1\r\n");
  r.script.keys({"X", "F8"}).check([&](const forms::Screen& s) {
    expect_page_lines_16_to_18(r, s, 1, 1);
    EXPECT_EQ(label33(s), std::string(15, ' '));
  });
  run_all(r);
  // Toggling the pane must not create the footnote file; only the question that E asks may lead to
  // that.
  EXPECT_FALSE(r.dir.exists("ABC.FOT"));
}

TEST(FootnoteIndicator, FollowsSwitchFileAndCommandLine) {
  struct Case {
    const char* name;
    std::string cft;  // empty: no switch file
    bool slash_f;
    bool with_file;
    int page;  // 1: stamp 2.5; 4: stamp 0
    bool bar;
  };
  const Case cases[] = {
      {"switch file -1", "-1\r\n", false, true, 1, true},
      {"switch file 1 is not true", "1\r\n", false, true, 1, false},
      {"switch file 0", "0\r\n", false, true, 1, false},
      {"no switch", "", false, true, 1, false},
      {"/F with a footnote file", "", true, true, 1, true},
      {"/F over a switch file 0", "0\r\n", true, true, 1, true},
      {"/F without a footnote file", "", true, false, 1, false},
      {"indicator on, page without a footnote", "-1\r\n", false, true, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedReader r;
    r.options.footnote_switch = c.slash_f;
    five_page_book(r, c.cft);
    // five_page_book writes the footnote file in every case, so the case without one takes it away
    // again before the script runs.
    if (!c.with_file) std::filesystem::remove(r.dir / "ABC.FOT");
    if (c.page == 4) go_to_fourth_page(r);
    r.script.check([&](const forms::Screen& s) {
      EXPECT_EQ(label33(s), c.bar ? kBar15 : std::string(15, ' ')) << r.screen_text();
      // The indicator never takes the place of the page's own lines.
      EXPECT_EQ(line_on(s, 16), pad(generated_line(c.page == 4 ? 2 : 1, c.page == 4 ? 2 : 1, 16)));
    });
    run_all(r);
  }
}

// ---------------------------------------------------------------- editing

struct Input {
  // Tells text from key names, since a string such as "E" could be either. feed() uses it to
  // choose between type() and key().
  bool typed;
  std::string text;  // typed text, or a key name
};
Input typed(std::string s) { return {true, std::move(s)}; }
Input key(std::string s) { return {false, std::move(s)}; }

void feed(ScriptedReader& r, const std::vector<Input>& inputs) {
  for (const Input& i : inputs) {
    if (i.typed) r.script.type(i.text);
    else r.script.key(i.text);
  }
}

// Each word is 7 characters with its blank, the leading zero keeping numbers below 10 at two
// digits. words(1, 10) is 70 long: eight words fill 56 cells, word09 would need cells 57 to 62 and
// so moves down with word10, leaving words(1, 8) and words(9, 10) as the two lines.
std::string words(int from, int to) {
  std::string out;
  for (int i = from; i <= to; ++i) out += "word" + std::string(i < 10 ? "0" : "") + std::to_string(i) + " ";
  return out;
}

TEST(FootnoteEdit, SavesLinesIntoThePagesRecordOnly) {
  struct Case {
    const char* name;
    std::vector<Input> inputs;
    std::string line1, line2;
  };
  const Case cases[] = {
      {"blank lines still count as a footnote", {key("F10")}, "", ""},
      {"short text", {typed("Short note"), key("F10")}, "Short note", ""},
      {"Enter opens the second line; Alt+X saves", {typed("first"), key("Enter"), typed("second"), key("Alt+X")},
       "first", "second"},
      // 70 characters: the word crossing column 60 moves down, the first 60 cells are line 1.
      {"word wrap at the edge", {typed(words(1, 10)), key("F10")}, words(1, 8), words(9, 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedReader r;
    five_page_book(r);
    const std::string before = r.dir.read_file("ABC.FOT");
    go_to_fourth_page(r);
    // The switch file is on, but record 4 still has stamp 0, so no bar shows. The bar expected
    // after saving can then only come from the new stamp.
    r.script.check([&](const forms::Screen& s) { EXPECT_EQ(label33(s), std::string(15, ' ')); });
    r.script.key("E").check([&](const forms::Screen& s) {
      EXPECT_EQ(status(s), kEditing);
      EXPECT_EQ(line_on(s, 16), kBar60) << r.screen_text();
      EXPECT_EQ(line_on(s, 17), kBlankLine);
      EXPECT_EQ(line_on(s, 18), kBlankLine);
    });
    feed(r, c.inputs);
    r.script.check([&](const forms::Screen& s) {
      EXPECT_EQ(status(s), r.app().state.discovery.status_line);
      // The pane was closed before E: the page's lines come back, with the bar.
      expect_page_lines_16_to_18(r, s, 2, 2);
      EXPECT_EQ(label33(s), kBar15) << r.screen_text();
    });
    run_all(r);

    const std::string after = r.dir.read_file("ABC.FOT");
    // An unchanged size shows that the record was replaced in place. It is an ASSERT because
    // record_of below relies on all six records being there.
    ASSERT_EQ(after.size(), before.size());
    for (int n : {1, 2, 3, 5, 6}) EXPECT_EQ(record_of(after, n), record_of(before, n)) << "record " << n;
    const std::string edited = record_of(after, 4);
    // The stamp is set when saving, so its exact value can't be foreseen. It has to be above 0
    // even when both lines are blank, or the page would count as having no footnote.
    EXPECT_GT(stamp_of(edited), 0.0f);
    EXPECT_EQ(line1_of(edited), pad(c.line1));
    EXPECT_EQ(line2_of(edited), pad(c.line2));
  }
}

TEST(FootnoteEdit, WritesNothingUntilFinishedAndNothingOnEsc) {
  ScriptedReader r;
  five_page_book(r);
  const std::string before = r.dir.read_file("ABC.FOT");
  r.script.key("E").check([&](const forms::Screen& s) {
    EXPECT_EQ(line_on(s, 17), pad("note one"));
    EXPECT_EQ(line_on(s, 18), pad("second line"));
    EXPECT_EQ(label33(s), pad(text::number_text(2.5), 15));
  });
  r.script.type("typed over").key("Del").check([&](const forms::Screen& s) {
    // Typing inserts at the start of the line: "typed over" goes in front of "note one", then Del
    // removes the "n" under the cursor, which leaves "typed overote one".
    EXPECT_EQ(line_on(s, 17), pad("typed overote one"));
    EXPECT_EQ(r.dir.read_file("ABC.FOT"), before) << "written while editing";
  });
  r.script.key("Esc").check([&](const forms::Screen& s) {
    EXPECT_EQ(status(s), r.app().state.discovery.status_line);
    expect_page_lines_16_to_18(r, s, 1, 1);
    // Page 1 keeps its stamp of 2.5 and the pane is closed again, so the label changes from the
    // number back to the bar.
    EXPECT_EQ(label33(s), kBar15);
  });
  // The pane shows the footnote as it was, not what the screen kept of the typing.
  r.script.key("X").check([&](const forms::Screen& s) {
    EXPECT_EQ(line_on(s, 17), pad("note one"));
  });
  run_all(r);
  EXPECT_EQ(r.dir.read_file("ABC.FOT"), before);
}

TEST(FootnoteEdit, PaneOpenBeforeStaysOpenWithTheNewText) {
  ScriptedReader r;
  five_page_book(r, "");
  go_to_fourth_page(r);
  // X comes first so that the pane is already open when E starts the editor; F10 must then leave
  // it open, where the other tests see it close.
  r.script.key("X").key("E").type("kept open").key("F10");
  r.script.check([&](const forms::Screen& s) {
    EXPECT_EQ(line_on(s, 16), kBar60) << r.screen_text();
    EXPECT_EQ(line_on(s, 17), pad("kept open"));
    EXPECT_EQ(line_on(s, 18), kBlankLine);
    // Reads the stamp back from the file, already written at this point, to learn which number the
    // label should show.
    const float stamp = stamp_of(record_of(r.dir.read_file("ABC.FOT"), 4));
    EXPECT_EQ(label33(s), pad(text::number_text(stamp), 15));
  });
  run_all(r);
}

// A footnote file shorter than the book (made by hand, or for an older edition): the pages past
// its end have empty footnotes, and saving one pads its lines with blanks.
TEST(FootnoteEdit, RecordBeyondTheEndOfTheFile) {
  ScriptedReader r;
  write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Notes Book", {2, 3}));
  const std::string first = note(2.5f, "note one", "second line");
  r.dir.write_file("ABC.FOT", first);
  go_to_fourth_page(r);
  r.script.key("E").check([&](const forms::Screen& s) {
    // Opening the editor on a page past the file's end must not lengthen the file; only saving
    // does.
    EXPECT_EQ(r.dir.read_file("ABC.FOT"), first);
    EXPECT_EQ(label33(s), std::string(15, ' '));
  });
  r.script.type("Hi").key("F10");
  run_all(r);
  const std::string after = r.dir.read_file("ABC.FOT");
  // The file grows from 124 to 496 bytes, just far enough to hold record 4, and not to the book's
  // fifth page.
  ASSERT_EQ(after.size(), 4 * kRecord);
  EXPECT_EQ(record_of(after, 1), first);
  const std::string edited = record_of(after, 4);
  EXPECT_GT(stamp_of(edited), 0.0f);
  EXPECT_EQ(line1_of(edited), pad("Hi"));
  EXPECT_EQ(line2_of(edited), kBlankLine);
}

TEST(FootnoteEdit, MenuEntryStartsTheEditor) {
  ScriptedReader r;
  five_page_book(r);
  r.script.keys({"Alt+V", "E"}).check([&](const forms::Screen& s) {
    EXPECT_EQ(status(s), kEditing) << r.screen_text();
  });
  r.script.key("Esc");
  run_all(r);
}

// ---------------------------------------------------------------- creating the footnote file

// The rows of the message box that hold the question, in order.
bool shows_question(const forms::Screen& s, const std::string& file) {
  for (int row = 0; row + 4 < forms::screen_height; ++row) {
    if (trim(s.row_utf8(row)).find("File") == std::string::npos) continue;
    const std::string r2 = s.row_utf8(row + 2), r4 = s.row_utf8(row + 4);
    if (r2.find(file + "  Needed") != std::string::npos && r4.find("Make It ???") != std::string::npos)
      return true;
  }
  return false;
}

TEST(FootnoteFile, CancelCreatesNothing) {
  ScriptedReader r;
  write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Plain Book", {3}));
  r.script.key("E").check([&](const forms::Screen& s) {
    EXPECT_TRUE(shows_question(s, "ABC.FOT")) << r.screen_text();
    const std::string all = r.screen_text();
    EXPECT_NE(all.find("OK"), std::string::npos);
    EXPECT_NE(all.find("Cancel"), std::string::npos);
  });
  r.script.key("Esc").check([&](const forms::Screen& s) {
    EXPECT_FALSE(shows_question(s, "ABC.FOT"));
    EXPECT_EQ(status(s), r.app().state.discovery.status_line);
    expect_page_lines_16_to_18(r, s, 1, 1);
  });
  // With the creation cancelled there is still no footnote file, so the toggle has nothing to open
  // and the page's lines stay.
  r.script.key("X").check([&](const forms::Screen& s) { expect_page_lines_16_to_18(r, s, 1, 1); });
  run_all(r);
  EXPECT_FALSE(r.dir.exists("ABC.FOT"));
}

TEST(FootnoteFile, OkCreatesOneEmptyRecordPerPage) {
  ScriptedReader r;
  write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Big Book", {100, 150}));
  r.script.key("E").check([&](const forms::Screen& s) { EXPECT_TRUE(shows_question(s, "ABC.FOT")); });
  r.script.key("Enter").check([&](const forms::Screen& s) {
    // Accepting the question creates the file and goes straight on into the editor, with no second
    // E needed.
    EXPECT_EQ(status(s), kEditing) << r.screen_text();
    EXPECT_EQ(line_on(s, 16), kBar60);
    EXPECT_EQ(line_on(s, 17), kBlankLine);
  });
  // Esc in the editor: the new file stays as created.
  r.script.key("Esc");
  // The toggle works now that the file exists.
  r.script.key("X").check([&](const forms::Screen& s) {
    EXPECT_EQ(line_on(s, 16), kBar60) << r.screen_text();
    // The pane opens on a record whose stamp is 0, so the bar line shows but the label has no
    // number.
    EXPECT_EQ(label33(s), std::string(15, ' '));
  });
  run_all(r);

  ASSERT_TRUE(r.dir.exists("ABC.FOT"));
  const std::string file = r.dir.read_file("ABC.FOT");
  // 100 + 150 = 250 pages of 124 bytes each make 31000.
  ASSERT_EQ(file.size(), 31000u);
  const std::string empty = note(0, "", "");
  // ASSERT stops at the first wrong record, so one fault in the layout does not report up to 250
  // failures.
  for (int n = 1; n <= 250; ++n) ASSERT_EQ(record_of(file, n), empty) << "record " << n;
}

}  // namespace

}  // namespace footnotes_test
