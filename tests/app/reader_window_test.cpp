// The reader window after start-up: the title line, the lists and their counts, the 18 text
// lines as stored, a chapter without pages, the footnote bar, and the colours it starts in.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "records/footnote_record.hpp"
#include "support/book_builder.hpp"
#include "support/scripted_reader.hpp"
#include "text/cp850.hpp"

namespace reader_window_test {

using namespace testing_support;

namespace {

std::string sixty(std::string s) {
  s.resize(60, ' ');
  return s;
}

std::string trimmed(const std::string& s) {
  std::size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Every text line as the labels hold it and as the screen shows it.
void expect_lines(ScriptedReader& r, const std::vector<std::string>& lines) {
  const reader::ReaderWindow& w = r.app().window;
  for (int k = 1; k <= 18; ++k) {
    std::string stored = sixty(
        static_cast<std::size_t>(k) <= lines.size() ? lines[static_cast<std::size_t>(k - 1)] : "");
    EXPECT_EQ(w.line_text(k), stored) << "line " << k;
    EXPECT_EQ(r.text_line(k), text::cp850_to_utf8(stored)) << "line " << k;
  }
}

}  // namespace

TEST(Window, AfterStartUp) {
  // Leading, trailing and inner blanks, a full line, link flags and other control characters.
  const std::vector<std::string> page1 = {
      "   indented by three",
      "0123456789ABCDEFGHIJ0123456789ABCDEFGHIJ0123456789ABCDEFGHIJ",
      "",
      "trailing blanks   ",
      "\x15Named link] \x03"
      "12] \x04"
      "Ffigure] \x01 flag \x10 arrow \xc4\xdb",
      "two  blanks  inside",
  };
  ScriptedReader r;
  BookSpec book;
  book.file_name = "DATA.ABC";
  book.title = "  Alpha Book  ";
  book.codes = "IN";
  book.chapters = {
      {"  Introduction  ", 3, {page1, {}}, {}}, {"First", 3, {}, {}}, {"Second", 1, {}, {}}};
  write_book(r.dir.path(), book);

  r.script.check([&](const forms::Screen& s) {
    reader::ReaderWindow& w = r.app().window;
    EXPECT_EQ(w.title_line(), "Alpha Book - Introduction");
    EXPECT_EQ(trimmed(cells(s, 2, 16, 77)), "Alpha Book - Introduction");
    EXPECT_EQ(chapter_labels(w), (std::vector<std::string>{"IN", "01", "02"}));
    EXPECT_EQ(page_labels(w), (std::vector<std::string>{"01", "02", "03"}));
    EXPECT_EQ(trimmed(cells(s, 4, 2, 7)), "IN");
    EXPECT_EQ(trimmed(cells(s, 6, 2, 7)), "02");
    EXPECT_EQ(trimmed(cells(s, 5, 9, 14)), "02");
    // Label23 counts the numbered chapters only; Label24 the pages of this chapter.
    EXPECT_EQ(cells(s, 22, 1, 5), "    2");
    EXPECT_EQ(cells(s, 22, 7, 11), "    3");
    expect_lines(r, page1);
    EXPECT_FALSE(w.in_chapter_select_mode());
    // No footnote label (row 23, columns 1..15).
    EXPECT_EQ(cells(s, 23, 1, 15), std::string(15, ' '));
    EXPECT_EQ(r.app().state.page.line_marker, 0);
    EXPECT_TRUE(w.page_list_focused());
    EXPECT_EQ(r.app().state.book.book_page_index, 1);
  });
  r.script.key("Down");
  r.script.check([&](const forms::Screen& s) {
    // A page of blanks shows 18 lines of 60 blanks.
    expect_lines(r, {});
    EXPECT_EQ(r.app().window.selected_page(), 1);
    EXPECT_EQ(trimmed(cells(s, 2, 16, 77)), "Alpha Book - Introduction");
    EXPECT_EQ(r.app().state.book.book_page_index, 2);
  });
  EXPECT_FALSE(r.run().exited);
}

TEST(Window, ChapterWithoutPagesChangesNothingOnThePage) {
  ScriptedReader r;
  BookSpec book = BookSpec::simple("DATA.ABC", "Book", {2, 0, 1});
  write_book(r.dir.path(), book);
  r.script.check([&](const forms::Screen& before) {
    std::vector<std::string> shown;
    for (int row = 2; row <= 21; ++row) shown.push_back(cells(before, row, 16, 79));
    reader::Position& p = r.app().position;
    r.app().window.select_chapter(1);
    p.open_chapter(2);
    p.show_page(static_cast<std::int64_t>(p.first_page_before()) + 1);
    r.ui().refresh();
    EXPECT_EQ(r.app().window.page_count(), 0);
    for (int row = 2; row <= 21; ++row)
      EXPECT_EQ(cells(r.script.screen(), row, 16, 79), shown[static_cast<std::size_t>(row - 2)])
          << "row " << row;
    EXPECT_EQ(r.app().state.book.book_page_index, 1);
  });
  EXPECT_FALSE(r.run().exited);
}

TEST(FootnoteBar, ShownOnlyWithTheIndicatorOnAPageWithAFootnote) {
  struct Case {
    const char* what;
    std::optional<std::string> cft;  // the footnote switch file
    bool slash_f;
    bool bar_on_page_with_note;
  };
  const Case cases[] = {
      {"switch file -1", "-1\r\n", false, true},
      {"/F", std::nullopt, true, true},
      {"/F over a switch file of 0", "0\r\n", true, true},
      {"indicator off", std::nullopt, false, false},
      {"switch file 0", "0\r\n", false, false},
  };
  const std::string bar(15, static_cast<char>(219));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedReader r;
    write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Book", {3}));
    // Record n is the page whose book page index is n: a footnote on page 1 only.
    std::string fot;
    for (int n = 1; n <= 3; ++n) {
      records::FootnoteBuffer rec = records::blank_footnote();
      if (n == 1) {
        records::FootnoteRecord note(rec);
        note.set_footnote_stamp(1);
        note.set_footnote_line1("A note on page one");
      }
      fot.append(reinterpret_cast<const char*>(rec.data()), rec.size());
    }
    r.dir.write_file("ABC.FOT", fot);
    if (c.cft) r.dir.write_file("ABC.CFT", *c.cft);
    r.options.footnote_switch = c.slash_f;

    r.script.check([&](const forms::Screen& s) {
      // The footnote label's place: row 23, columns 1..15.
      EXPECT_EQ(trimmed(cells(s, 23, 1, 15)).empty(), !c.bar_on_page_with_note);
      EXPECT_EQ(cells(s, 23, 1, 15),
                c.bar_on_page_with_note ? text::cp850_to_utf8(bar) : std::string(15, ' '));
      if (c.bar_on_page_with_note) {
        EXPECT_EQ(s.row_cp850(23).substr(1, 15), bar);
      }
      // The page's own last lines stay: the bar is not the footnote pane.
      EXPECT_EQ(r.text_line(18), sixty(generated_line(1, 1, 18)));
    });
    r.script.key("Down");
    r.script.check([&](const forms::Screen& s) {
      EXPECT_TRUE(trimmed(cells(s, 23, 1, 15)).empty());
      EXPECT_EQ(cells(s, 23, 1, 15), std::string(15, ' '));
    });
    EXPECT_FALSE(r.run().exited);
  }
}

TEST(Colours, FromDefDtaAndMono) {
  struct Case {
    const char* what;
    std::optional<std::string> def_dta;
    bool mono;
    int frame_fore, frame_back, text_fore, text_back;
    bool colour_display;
  };
  const Case cases[] = {
      {"no def.dta", std::nullopt, false, 0, 3, 0, 7, true},
      {"original scheme saved", "0,3,0,7,-1\r\n", false, 0, 3, 0, 7, true},
      {"own colours", "1,2,14,4,0\r\n", false, 1, 2, 14, 4, false},
      {"frame foreground 20 becomes 0", "20,3,0,7,-1\r\n", false, 0, 3, 0, 7, true},
      {"/M over a colour def.dta", "0,3,0,7,-1\r\n", true, 0, 7, 7, 0, false},
      {"/M without def.dta", std::nullopt, true, 0, 7, 7, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedReader r;
    write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Book", {2}));
    if (c.def_dta) r.dir.write_file("def.dta", *c.def_dta);
    r.options.mono = c.mono;
    r.script.check([&](const forms::Screen& s) {
      const core::ColourSettings& a = r.app().state.colours;
      EXPECT_EQ(a.frame_fore_colour, c.frame_fore);
      EXPECT_EQ(a.frame_back_colour, c.frame_back);
      EXPECT_EQ(a.text_fore_colour, c.text_fore);
      EXPECT_EQ(a.text_back_colour, c.text_back);
      EXPECT_EQ(a.colour_display, c.colour_display);
      EXPECT_EQ(r.ui().display_settings[forms::display::selected_back], c.colour_display ? 4 : 0);
      EXPECT_EQ(r.ui().display_settings[forms::display::selected_fore], c.colour_display ? 14 : 7);
      // A cell of a text line, of the title line and of the chapter count.
      for (auto [col, row] : {std::pair{17, 4}, std::pair{40, 21}}) {
        EXPECT_EQ(s.get(col, row).fore, c.text_fore) << col << "," << row;
        EXPECT_EQ(s.get(col, row).back, c.text_back) << col << "," << row;
      }
      for (auto [col, row] : {std::pair{16, 2}, std::pair{1, 22}}) {
        EXPECT_EQ(s.get(col, row).fore, c.frame_fore) << col << "," << row;
        EXPECT_EQ(s.get(col, row).back, c.frame_back) << col << "," << row;
      }
    });
    EXPECT_FALSE(r.run().exited);
    // Start-up never writes the settings file.
    if (c.def_dta) {
      EXPECT_EQ(r.dir.read_file("def.dta"), *c.def_dta);
    } else {
      EXPECT_FALSE(r.dir.exists("def.dta"));
    }
  }
}

// Character 13 inside a book line is a glyph like any other control character, not a line
// break.
TEST(Window, CarriageReturnInsideALineIsShownAsStored) {
  const std::vector<std::string> page = {"carriage \r return"};
  ScriptedReader r;
  BookSpec book = BookSpec::simple("DATA.ABC", "Book", {1});
  book.chapters[0].page_lines = {page};
  write_book(r.dir.path(), book);
  r.script.check([&](const forms::Screen&) { expect_lines(r, page); });
  EXPECT_FALSE(r.run().exited);
}

// The page list makes its labels as they are shown; they are the labels of the book format's
// rule ("01".."99", "001".. beside more than 99 pages, unpadded from 1000 on).
TEST(Window, PageListLabelsFollowTheBookFormat) {
  ScriptedReader r;
  write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Labels", {99, 100, 1200}));
  for (int c = 1; c <= 3; ++c) {
    r.script.check([&r, c](const forms::Screen&) {
      reader::ReaderWindow& w = r.app().window;
      EXPECT_EQ(w.page_count(), c == 1 ? 99 : c == 2 ? 100 : 1200);
      std::vector<std::string> expected;
      for (int i = 1; i <= w.page_count(); ++i)
        expected.push_back(records::page_list_label(i, w.page_count()));
      EXPECT_EQ(page_labels(w), expected) << "chapter " << c;
    });
    r.script.key("Tab").key("Enter");  // the next chapter
  }
  EXPECT_FALSE(r.run().exited);
}

}  // namespace reader_window_test
