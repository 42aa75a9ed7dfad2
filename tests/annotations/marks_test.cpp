// Book marks and hyperflags: the prompt line, setting marks with their default names, the
// marker list (its size, keys, deleting and killing marks), going to a mark in this or another
// book, and the mark files checked byte for byte.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "annotations/marks.hpp"
#include "support/book_builder.hpp"
#include "support/scripted_reader.hpp"
#include "text/strings.hpp"

namespace marks_test {

using namespace testing_support;

namespace {

struct Mark {
  std::string name;
  std::string book = "DATA.001";
  int chapter = 1;  // chapter number from 1
  int page_index = 0;
  int page_record = 1;
  int line = 0;
  float reserved1 = 0;
  float reserved2 = 0;
};

records::LocationBuffer location(const Mark& m) {
  records::LocationBuffer buffer = records::blank_location();
  records::LocationRecord rec(buffer);
  rec.set_name(m.name);
  rec.set_book_file(m.book);
  rec.set_chapter_number(static_cast<float>(m.chapter));
  rec.set_chapter_index(static_cast<float>(m.chapter - 1));
  rec.set_page_index(static_cast<float>(m.page_index));
  rec.set_page_record(static_cast<float>(m.page_record));
  rec.set_line_marker(static_cast<float>(m.line));
  rec.set_reserved1(m.reserved1);
  rec.set_reserved2(m.reserved2);
  return buffer;
}

void write_marks(const TempDir& dir, const std::string& file, const std::vector<Mark>& marks) {
  std::vector<records::LocationBuffer> records;
  for (const Mark& m : marks) records.push_back(location(m));
  records::write_location_file(dir / file, records);
}

std::vector<std::string> names_in(const TempDir& dir, const std::string& file) {
  std::vector<std::string> names;
  for (const auto& buffer : records::read_location_file(dir / file))
    names.emplace_back(records::ConstLocationRecord(buffer).name());
  return names;
}

// Marks named N001, N002, ... for the book file `book`.
std::vector<Mark> numbered_marks(int from, int count, const std::string& book) {
  std::vector<Mark> marks;
  for (int i = from; i < from + count; ++i) {
    std::string n = std::to_string(i);
    marks.push_back({"N" + std::string(3 - std::min<std::size_t>(3, n.size()), '0') + n, book});
  }
  return marks;
}

// Two books: DATA.001 "One" (chapters of 3 and 4 pages) and DATA.002 "Two" (2 and 5 pages).
struct TwoBooks {
  BookSpec one = BookSpec::simple("DATA.001", "One", {3, 4});
  BookSpec two = BookSpec::simple("DATA.002", "Two", {2, 5});
  records::BookLayout one_layout;
  records::BookLayout two_layout;
  explicit TwoBooks(ScriptedReader& r)
      : one_layout(write_book(r.dir.path(), one)), two_layout(write_book(r.dir.path(), two)) {}
};

bool on_screen(const ScriptedReader& r, const std::string& text) {
  return r.screen_text().find(text) != std::string::npos;
}

// The status line as shown: row 23, columns 20 to 72, the text centred.
std::string status_line(const forms::Screen& s) { return text::trim(cells(s, 23, 20, 72)); }

// Sets a mark with the default name: S, Enter on the empty prompt, Enter on the proposal.
void set_default_mark(ScriptedReader& r) { r.script.keys({"S", "Enter", "Enter"}); }

}  // namespace

TEST(Marks, DefaultNamesFollowTheBookFileAndCountEveryBook) {
  struct Case {
    const char* book;
    int marks_before;  // names already in the directory, all in the other book's file
    std::vector<std::string> expected;  // the names of the book's mark file afterwards
    const char* file;
  };
  const Case cases[] = {
      {"DATA.001", 0, {"001-001", "001-002"}, "001.MRK"},
      {"READ1234.EXE", 0, {"1234-001", "1234-002"}, "1234.MRK"},
      {"DATA.001", 9, {"001-010", "001-011"}, "001.MRK"},
      {"DATA.001", 99, {"001-100", "001-101"}, "001.MRK"},
      {"DATA.001", 120, {"001-121", "001-122"}, "001.MRK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.book) + " after " + std::to_string(c.marks_before));
    ScriptedReader r;
    BookSpec book = BookSpec::simple(c.book, "Main", {3});
    if (std::string(c.book).starts_with("READ")) book.exe_prefix = "MZ program bytes";
    write_book(r.dir.path(), book);
    // Listed after the book under test, so that one opens first.
    BookSpec other = BookSpec::simple("READZZZ.EXE", "Other", {2});
    other.exe_prefix = "MZ program bytes";
    write_book(r.dir.path(), other);
    if (c.marks_before > 0) write_marks(r.dir, "ZZZ.MRK", numbered_marks(1, c.marks_before, "READZZZ.EXE"));
    r.script.key("S");
    r.script.check([&](const forms::Screen& s) {
      // The prompt line: its tag, an empty answer, yellow on light red.
      EXPECT_EQ(cells(s, 23, 1, 4), "Set ");
      EXPECT_EQ(s.get(1, 23).fore, 14);
      EXPECT_EQ(s.get(1, 23).back, 12);
      EXPECT_EQ(s.get(40, 23).back, 12);
    });
    r.script.key("Enter");
    r.script.check([&](const forms::Screen& s) {
      EXPECT_EQ(cells(s, 23, 1, 4 + static_cast<int>(c.expected[0].size())), "Set" + c.expected[0] + " ");
    });
    r.script.key("Enter");
    set_default_mark(r);
    EXPECT_FALSE(r.run().exited);
    EXPECT_EQ(names_in(r.dir, c.file), c.expected);
    EXPECT_EQ(r.app().state.search.mark_list_count, c.marks_before + 2);
  }
}

TEST(Marks, StoredRecordHoldsThePositionAndTheBufferedReservedFields) {
  ScriptedReader r;
  TwoBooks books(r);
  // An old mark whose reserved fields hold values: loading the list leaves them in the
  // reader's buffer, and a new record carries them on.
  write_marks(r.dir, "002.MRK", {{"OLD", "DATA.002", 1, 0, 1, 0, 7, 9}});
  // Chapter 2, page 3, the bottom line marked.
  r.script.keys({"Down", "Down", "Down", "Down", "Down", "B", "S"});
  r.script.type("abc");
  r.script.key("Enter");
  EXPECT_FALSE(r.run().exited);
  std::vector<records::LocationBuffer> stored = records::read_location_file(r.dir / "001.MRK");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(r.dir.read_file("001.MRK").size(), 112u);
  records::ConstLocationRecord rec(stored[0]);
  EXPECT_EQ(rec.name_raw(), "ABC" + std::string(61, ' '));
  EXPECT_EQ(rec.book_file_raw(), "DATA.001    ");
  EXPECT_EQ(rec.chapter_number(), 2);
  EXPECT_EQ(rec.chapter_index(), 1);
  EXPECT_EQ(rec.page_index(), 2);
  EXPECT_EQ(rec.page_record(), page_record_of(books.one, books.one_layout, 2, 3));
  EXPECT_EQ(rec.line_marker(), 18);
  EXPECT_EQ(rec.chapter_scroll_value(), r.app().window.chapter_bar_value());
  EXPECT_EQ(rec.chapter_scroll_max(), r.app().window.chapter_bar_maximum());
  EXPECT_EQ(rec.reserved1(), 7);
  EXPECT_EQ(rec.reserved2(), 9);
}

TEST(Marks, UsedNamesAndCancelStoreNothing) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;  // after the first mark ABC is set
    const char* text;               // typed at the second prompt
    bool used_message;
  };
  const Case cases[] = {
      {"another case and a trailing blank", {"S"}, "Abc ", true},
      {"Esc at the prompt", {"S"}, "xyz", false},
      {"Esc at the proposal", {"S", "Enter"}, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedReader r;
    TwoBooks books(r);
    r.script.key("S").type("abc").key("Enter");
    for (const std::string& k : c.keys) r.script.key(k);
    r.script.type(c.text);
    if (c.used_message) {
      r.script.key("Enter");
      r.script.check([&](const forms::Screen&) { EXPECT_TRUE(on_screen(r, "ABC USED")) << r.screen_text(); });
      r.script.key("Enter");
    } else {
      r.script.key("Esc");
      r.script.check([&](const forms::Screen&) {
        EXPECT_FALSE(r.app().prompt_line.form6.visible);
        EXPECT_FALSE(on_screen(r, "Exit Program"));  // the Esc went to the prompt only
      });
    }
    EXPECT_FALSE(r.run().exited);
    EXPECT_EQ(names_in(r.dir, "001.MRK"), std::vector<std::string>{"ABC"});
    EXPECT_EQ(r.app().state.search.result_code.value(), 0);
  }
}

TEST(Marks, PromptTagTakesTheMouse) {
  ScriptedReader r;
  TwoBooks books(r);
  r.script.key("S").type("left").click(1, 23, 1);      // the left button accepts
  r.script.key("S").type("right").click(2, 23, 2);     // the right button cancels
  EXPECT_FALSE(r.run().exited);
  EXPECT_EQ(names_in(r.dir, "001.MRK"), std::vector<std::string>{"LEFT"});
}

TEST(Marks, AMarkLeftBySearchAndAutoMark) {
  ScriptedReader r;
  TwoBooks books(r);
  int hit = page_record_of(books.one, books.one_layout, 2, 4);
  r.script.check([&](const forms::Screen&) {
    // What the search leaves at a hit: the position in the buffer and mark_from_search.
    r.app().state.buffers.location = location({"", "DATA.001", 2, 3, hit, 6});
    r.app().state.search.mark_from_search = true;
  });
  r.script.key("S").type("hit").key("Enter");
  r.script.check([&](const forms::Screen&) {
    EXPECT_FALSE(r.app().state.search.mark_from_search);
    // Auto Mark: no prompt, the default name, the list not reloaded.
    r.app().state.search.auto_mark = true;
    r.app().marks().set_book_mark();
    r.app().state.search.auto_mark = false;
    EXPECT_EQ(r.app().state.search.mark_list_count, 2);
    EXPECT_EQ(r.app().marks().marker_list.list().count(), 1);
  });
  EXPECT_FALSE(r.run().exited);
  std::vector<records::LocationBuffer> stored = records::read_location_file(r.dir / "001.MRK");
  ASSERT_EQ(stored.size(), 2u);
  records::ConstLocationRecord first(stored[0]);
  EXPECT_EQ(first.name(), "HIT");
  EXPECT_EQ(first.page_record(), hit);
  EXPECT_EQ(first.page_index(), 3);
  EXPECT_EQ(first.line_marker(), 6);
  EXPECT_EQ(records::ConstLocationRecord(stored[1]).name(), "001-002");
  // The reader's own place.
  EXPECT_EQ(records::ConstLocationRecord(stored[1]).page_record(),
            page_record_of(books.one, books.one_layout, 1, 1));
}

TEST(Marks, GoToAMarkInThisOrAnotherBook) {
  struct Case {
    const char* what;
    Mark mark;
    const char* book;  // open afterwards
    int chapter, page, line;
  };
  const Case cases[] = {
      {"this book", {"HERE", "DATA.001", 2, 1, 5, 4}, "DATA.001", 2, 2, 4},
      {"another book", {"THERE", "DATA.002", 2, 2, 5, 5}, "DATA.002", 2, 3, 5},
      {"a book not installed", {"GONE", "DATA.009", 2, 2, 5, 5}, "DATA.001", 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedReader r;
    TwoBooks books(r);
    Mark m = c.mark;
    const BookSpec& marked_book = m.book == "DATA.002" ? books.two : books.one;
    const records::BookLayout& layout = m.book == "DATA.002" ? books.two_layout : books.one_layout;
    m.page_record = page_record_of(marked_book, layout, m.chapter, m.page_index + 1);
    write_marks(r.dir, "002.MRK", {m});
    r.script.key("G");
    r.script.check([&](const forms::Screen& s) {
      // The list: a name of 4 or 5 letters gives a list 8 or 9 wide, 4 rows high.
      EXPECT_EQ(r.app().marks().marker_list.form7.width, static_cast<int>(m.name.size()) + 4);
      EXPECT_EQ(r.app().marks().marker_list.form7.height, 4);
      EXPECT_NE(cells(s, 3, 16, 30).find(m.name), std::string::npos) << r.screen_text();
      EXPECT_EQ(status_line(s), "[ Del = Kill Marker ]  [ Sft/Del = Kill ALL Markers ]");
    });
    r.script.key("Enter");
    EXPECT_FALSE(r.run().exited);
    const reader::ReaderWindow& w = r.app().window;
    EXPECT_EQ(r.app().state.book.current_book_file, c.book);
    EXPECT_EQ(w.selected_chapter(), c.chapter - 1);
    EXPECT_EQ(w.selected_page(), c.page - 1);
    EXPECT_EQ(r.app().state.page.line_marker, c.line);
    EXPECT_EQ(r.text_line(1).substr(0, 23), generated_line(c.chapter, c.page, 1));
    EXPECT_NE(status_line(r.script.screen()), "[ Del = Kill Marker ]  [ Sft/Del = Kill ALL Markers ]");
    if (c.line > 0) {
      // The marked line in the highlight back colour, all across.
      for (int col = 17; col <= 76; ++col)
        EXPECT_EQ(r.script.screen().get(col, 3 + c.line).back, 3) << "column " << col;
    }
    EXPECT_TRUE(w.page_list_focused());
  }
}

TEST(Marks, MarkerListSizeAndNoMarks) {
  struct Case {
    int count;
    std::string name;  // every mark's name stem
    int width, height;
  };
  const Case cases[] = {
      {1, "A", 5, 4}, {2, "AB", 6, 4}, {5, "ABC", 7, 7}, {19, "A", 5, 21}, {30, "A", 5, 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    ScriptedReader r;
    TwoBooks books(r);
    std::vector<Mark> marks(static_cast<std::size_t>(c.count), Mark{"  " + c.name + "  "});
    write_marks(r.dir, "001.MRK", marks);
    r.script.key("G");
    r.script.check([&](const forms::Screen&) {
      EXPECT_EQ(r.app().marks().marker_list.form7.width, c.width);
      EXPECT_EQ(r.app().marks().marker_list.form7.height, c.height);
    });
    // Esc, or the right button on the list, leaves it.
    if (c.count == 2)
      r.script.click(16, 3, 2);
    else
      r.script.key("Esc");
    r.script.check([&](const forms::Screen&) { EXPECT_FALSE(r.app().marks().marker_list.form7.visible); });
    EXPECT_FALSE(r.run().exited);
    EXPECT_EQ(r.app().state.search.result_code.value(), 0);
  }
  ScriptedReader r;
  TwoBooks books(r);
  r.script.key("F5");
  r.script.check([&](const forms::Screen&) { EXPECT_TRUE(on_screen(r, "No Marks Set")) << r.screen_text(); });
  r.script.key("Enter");
  EXPECT_FALSE(r.run().exited);
}

TEST(Marks, ScanningKeepsDamagedFilesAndDeletesEmptyOnes) {
  ScriptedReader r;
  TwoBooks books(r);
  write_marks(r.dir, "001.MRK", {{"ONE"}, {std::string("\x01odd \xE9 name\x7F")}});
  r.dir.write_file("001.MRK", r.dir.read_file("001.MRK") + "part of a record");
  r.dir.write_file("002.MRK", "");
  r.dir.write_file("003.MRK", "too short");
  r.script.key("G");
  r.script.check([&](const forms::Screen&) {
    forms::ListBox& l = r.app().marks().marker_list.list();
    ASSERT_EQ(l.count(), 2);
    EXPECT_EQ(l.item(1), "ONE" + std::string(61, ' '));
  });
  r.script.key("Down").key("Del");
  EXPECT_FALSE(r.run().exited);
  EXPECT_FALSE(r.dir.exists("002.MRK"));
  EXPECT_EQ(r.dir.read_file("003.MRK"), "too short");
  EXPECT_EQ(names_in(r.dir, "001.MRK").size(), 1u);  // the part record went with the rewrite
  EXPECT_EQ(r.dir.read_file("001.MRK").size(), 112u);
}

TEST(Marks, DeleteTakesEveryRecordOfTheNameInTheFirstFileOnly) {
  ScriptedReader r;
  TwoBooks books(r);
  write_marks(r.dir, "001.MRK", {{"A"}, {"B"}, {"A"}});
  write_marks(r.dir, "002.MRK", {{"A", "DATA.002"}});
  r.script.keys({"G", "Del"});
  r.script.check([&](const forms::Screen&) {
    forms::ListBox& l = r.app().marks().marker_list.list();
    EXPECT_TRUE(r.app().marks().marker_list.form7.visible);
    ASSERT_EQ(l.count(), 2);
    EXPECT_EQ(text::trim(l.item(0)), "A");
    EXPECT_EQ(l.list_index(), 0);
  });
  r.script.keys({"End", "Del"});  // B: the old place no longer exists, the last entry is taken
  r.script.check([&](const forms::Screen&) {
    EXPECT_EQ(r.app().marks().marker_list.list().count(), 1);
    EXPECT_EQ(r.app().marks().marker_list.list().list_index(), 0);
  });
  r.script.key("Del");  // the last one: the list closes
  r.script.check([&](const forms::Screen&) { EXPECT_FALSE(r.app().marks().marker_list.form7.visible); });
  EXPECT_FALSE(r.run().exited);
  EXPECT_FALSE(r.dir.exists("001.MRK"));  // left empty, deleted by the next scan
  EXPECT_FALSE(r.dir.exists("002.MRK"));
  EXPECT_EQ(r.dir.read_file("DATA.001").empty(), false);
}

TEST(Marks, KillAllDeletesOnlyMarkFiles) {
  for (bool edit : {false, true}) {
    SCOPED_TRACE(edit ? "hyperflag edit mode" : "reading");
    for (bool confirm : {true, false}) {
      ScriptedReader r;
      r.options.hyperflag_edit = edit;
      TwoBooks books(r);
      write_marks(r.dir, "001.MRK", {{"M1"}, {"M2"}});
      write_marks(r.dir, "002.MRK", {{"M3", "DATA.002"}});
      write_marks(r.dir, "001.HRK", {{"H1"}, {"H2"}});
      r.script.keys({"G", "Shift+Del"});
      r.script.check([&](const forms::Screen&) {
        EXPECT_TRUE(on_screen(r, edit ? "KILL ALL 2 MARKS" : "KILL ALL 3 MARKS")) << r.screen_text();
      });
      r.script.key(confirm ? "Enter" : "Esc");
      r.script.check([&](const forms::Screen&) {
        EXPECT_EQ(r.app().marks().marker_list.form7.visible, !confirm);
      });
      EXPECT_FALSE(r.run().exited);
      EXPECT_EQ(r.dir.exists("001.MRK"), !confirm);
      EXPECT_EQ(r.dir.exists("002.MRK"), !confirm);
      EXPECT_TRUE(r.dir.exists("001.HRK"));
      if (confirm) {
        EXPECT_EQ(r.app().state.search.mark_list_count, 0);
      }
    }
  }
}

TEST(Marks, HyperflagsInEditMode) {
  ScriptedReader r;
  r.options.hyperflag_edit = true;
  TwoBooks books(r);
  write_marks(r.dir, "002.HRK", {{"TWIN", "DATA.002"}});
  r.script.check([&](const forms::Screen&) {
    EXPECT_EQ(status_line(r.script.screen()), "EDIT FLAG IN EFFECT EDITING HYPERFLAGS M-To Set");
  });
  r.script.keys({"Down", "M"});
  r.script.check([&](const forms::Screen& s) { EXPECT_EQ(cells(s, 23, 1, 3), "Het"); });
  r.script.type("twin").key("Enter");  // only this book's flags count: stored
  r.script.key("M").type("Twin").key("Enter");
  r.script.check([&](const forms::Screen&) { EXPECT_TRUE(on_screen(r, "TWIN USED")); });
  r.script.key("Enter");
  r.script.key("M").key("Enter");  // an empty name stores nothing
  r.script.key("S");  // S sets no mark in this mode: no prompt
  EXPECT_FALSE(r.run().exited);
  std::vector<records::LocationBuffer> flags = records::read_location_file(r.dir / "001.HRK");
  ASSERT_EQ(flags.size(), 1u);
  EXPECT_EQ(records::ConstLocationRecord(flags[0]).name(), "TWIN");
  EXPECT_EQ(records::ConstLocationRecord(flags[0]).page_index(), 1);
  EXPECT_FALSE(r.dir.exists("001.MRK"));
  EXPECT_EQ(r.app().state.search.mark_list_count, 2);
}

TEST(Marks, MenuEntriesKeepTheMarkerHighlighted) {
  ScriptedReader r;
  TwoBooks books(r);
  r.script.keys({"Down", "T", "F4"}).type("menu").key("Enter");
  r.script.check([&](const forms::Screen& s) {
    EXPECT_EQ(s.get(17, 4).back, 3);  // line 1 still marked after the prompt closed
  });
  r.script.keys({"Home", "Down", "Down", "F5", "Enter"});
  EXPECT_FALSE(r.run().exited);
  EXPECT_EQ(names_in(r.dir, "001.MRK"), std::vector<std::string>{"MENU"});
  EXPECT_EQ(r.app().window.selected_page(), 1);
  EXPECT_EQ(r.app().state.page.line_marker, 1);
  EXPECT_EQ(r.script.screen().get(17, 4).back, 3);
}

// A mark whose chapter or page numbers no page can have (infinite or NaN, as a damaged file
// holds them): going to it tells the file in a message, and the reader stays where it was and
// reads on. The same for a hyperflag the J key looks for.
TEST(Marks, DamagedMarkIsToldAndNothingMoves) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    float chapter_number, page_record;
    bool flag;  // a hyperflag followed by name instead of a book mark
  };
  const Case cases[] = {
      {"every number minus infinity", -inf, -inf, false},
      {"every number NaN", nan, nan, false},
      {"a NaN page record", 1, nan, false},
      {"a page record of minus infinity", 1, -inf, false},
      {"a hyperflag of minus infinity", -inf, -inf, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedReader r;
    TwoBooks books(r);
    records::LocationBuffer buffer = location({"BAD", "DATA.001", 2, 1, 5, 4});
    records::LocationRecord rec(buffer);
    rec.set_chapter_number(c.chapter_number);
    rec.set_page_record(c.page_record);
    if (c.chapter_number != 1) {
      for (auto set : {&records::LocationRecord::set_chapter_index,
                       &records::LocationRecord::set_page_index,
                       &records::LocationRecord::set_line_marker,
                       &records::LocationRecord::set_chapter_scroll_value,
                       &records::LocationRecord::set_chapter_scroll_max})
        (rec.*set)(c.chapter_number);
    }
    const char* file = c.flag ? "001.HRK" : "001.MRK";
    records::write_location_file(r.dir / file, std::vector{buffer});
    r.script.key("Down");
    if (c.flag)
      r.script.key("J").type("BAD").key("Enter");
    else
      r.script.keys({"G", "Enter"});
    r.script.check([&](const forms::Screen&) {
      EXPECT_TRUE(on_screen(r, std::string(file) + "  Damaged")) << r.screen_text();
      EXPECT_TRUE(on_screen(r, "Bad record number")) << r.screen_text();
    });
    r.script.key("Enter");
    r.script.check([&](const forms::Screen&) {
      const reader::ReaderWindow& w = r.app().window;
      EXPECT_EQ(w.selected_chapter(), 0);
      EXPECT_EQ(w.selected_page(), 1);
      EXPECT_EQ(r.text_line(1).substr(0, 23), generated_line(1, 2, 1)) << r.screen_text();
    });
    r.script.key("Down");
    r.script.check([&](const forms::Screen&) {
      EXPECT_EQ(r.text_line(1).substr(0, 23), generated_line(1, 3, 1)) << r.screen_text();
    });
    RunResult res = r.run();
    EXPECT_FALSE(res.exited) << res.report;
  }
}

// Mark files longer than the blocks they are read in: the marker list names every record,
// the location buffer ends holding the last one read (a new record carries its reserved
// fields on), and going to, deleting and the hyperflag check find records in any block.
TEST(Marks, LongFilesAreReadWhole) {
  auto named = [](const std::string& stem, int from, int count, const std::string& book) {
    std::vector<Mark> marks;
    for (int i = from; i < from + count; ++i) marks.push_back({stem + std::to_string(i), book});
    return marks;
  };
  {  // The list, the buffer, going to a mark far into the first file, deleting.
    ScriptedReader r;
    TwoBooks books(r);
    std::vector<Mark> first = named("A", 1, 1300, "DATA.001");
    first[1199] = {"FAR", "DATA.002", 2, 3, page_record_of(books.two, books.two_layout, 2, 4), 6};
    for (int i : {4, 599, 1249}) first[static_cast<std::size_t>(i)].name = "TWICE";
    std::vector<Mark> second = named("B", 1, 700, "DATA.002");
    second.back().reserved1 = 7;
    write_marks(r.dir, "001.MRK", first);
    write_marks(r.dir, "002.MRK", second);
    r.script.check([&](const forms::Screen&) {
      EXPECT_EQ(r.app().marks().marker_list.list().count(), 2000);
      EXPECT_EQ(r.app().state.search.mark_list_count, 2000);
      records::ConstLocationRecord last(r.app().state.buffers.location);
      EXPECT_EQ(last.name(), "B700");
      EXPECT_EQ(last.reserved1(), 7);
      r.app().marks().find_mark_and_go("far", "001.MRK");
      EXPECT_EQ(records::ConstLocationRecord(r.app().state.buffers.location).name(), "FAR");
      EXPECT_EQ(r.app().state.book.current_book_file, "DATA.002");
      EXPECT_EQ(r.app().window.selected_chapter(), 1);
      EXPECT_EQ(r.app().window.selected_page(), 3);
      EXPECT_EQ(r.app().state.page.line_marker, 6);
      r.app().marks().delete_mark("TWICE");
    });
    EXPECT_FALSE(r.run().exited);
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < first.size(); ++i)
      if (first[i].name != "TWICE") expected.push_back(first[i].name);
    EXPECT_EQ(names_in(r.dir, "001.MRK"), expected);
    EXPECT_EQ(names_in(r.dir, "002.MRK").size(), 700u);
  }
  {  // The hyperflag check: a name far into the file is used; a new flag carries on the
     // reserved fields of the file's last record.
    ScriptedReader r;
    r.options.hyperflag_edit = true;
    TwoBooks books(r);
    std::vector<Mark> flags = named("F", 1, 1100, "DATA.001");
    flags[1050].name = "DEEP";
    flags.back().reserved1 = 7;
    flags.back().reserved2 = 9;
    write_marks(r.dir, "001.HRK", flags);
    r.script.key("M").type("deep").key("Enter");
    r.script.check(
        [&](const forms::Screen&) { EXPECT_TRUE(on_screen(r, "DEEP USED")) << r.screen_text(); });
    r.script.key("Enter");
    r.script.key("M").type("new").key("Enter");
    EXPECT_FALSE(r.run().exited);
    std::vector<records::LocationBuffer> stored = records::read_location_file(r.dir / "001.HRK");
    ASSERT_EQ(stored.size(), 1101u);
    records::ConstLocationRecord added(stored.back());
    EXPECT_EQ(added.name(), "NEW");
    EXPECT_EQ(added.reserved1(), 7);
    EXPECT_EQ(added.reserved2(), 9);
  }
}

// The marker list names at most MarkerList::max_names marks, the first ones in directory
// order; the location buffer ends holding the last one listed.
TEST(Marks, MarkerListNamesABoundedNumber) {
  ScriptedReader r;
  TwoBooks books(r);
  const int bound = annotations::MarkerList::max_names;
  std::vector<Mark> marks(static_cast<std::size_t>(bound) + 5, Mark{"SAME"});
  marks[static_cast<std::size_t>(bound) - 1] = {"LAST LISTED"};
  write_marks(r.dir, "001.MRK", marks);
  write_marks(r.dir, "002.MRK", {{"NOT LISTED", "DATA.002"}});
  r.dir.write_file("003.MRK", "");
  r.script.check([&](const forms::Screen&) {
    EXPECT_EQ(r.app().marks().marker_list.list().count(), bound);
    EXPECT_EQ(r.app().state.search.mark_list_count, bound);
    EXPECT_EQ(records::ConstLocationRecord(r.app().state.buffers.location).name(), "LAST LISTED");
  });
  EXPECT_FALSE(r.run().exited);
  EXPECT_FALSE(r.dir.exists("003.MRK"));  // an empty file still goes
}

}  // namespace marks_test
