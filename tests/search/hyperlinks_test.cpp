// Hyperlinks and word search: the word cut out of a clicked line, word pick with the mouse,
// named and numbered links, contents lines, object links on a selected line, and the J, I and
// P prompts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/figure_viewer.hpp"
#include "search/search.hpp"
#include "search/word_extraction.hpp"
#include "support/book_builder.hpp"
#include "support/scripted_reader.hpp"
#include "support/text_helpers.hpp"
#include "text/cp850.hpp"

namespace hyperlinks_test {

using namespace testing_support;

namespace {

bool on_screen(const ScriptedReader& r, const std::string& text) {
  return r.screen_text().find(text) != std::string::npos;
}

const std::string kNamed = "\x15";     // §
const std::string kNumbered = "\x03";  // ♥
const std::string kObject = "\x04";    // ♦

// The status line as the screen shows it, and a caption (code page 850) centred in its cells.
std::string status_line(const forms::Screen& s) { return cells(s, 23, 20, 72); }
std::string shown_status(const std::string& caption) {
  const std::size_t width = 53;
  std::size_t before = caption.size() < width ? (width - caption.size()) / 2 : 0;
  return text::cp850_to_utf8(pad(std::string(before, ' ') + caption, width));
}

// Screen cell of column x (from 0) of text line k.
int col_of(int x) { return 17 + x; }
int row_of(int k) { return 3 + k; }

// A press on line k starts word pick; a press on column x of it picks the word there.
void pick(ScriptedReader& r, int k, int x, int button = 1) {
  r.script.click(col_of(x), row_of(k));
  r.script.press(col_of(x), row_of(k), button).release(col_of(x), row_of(k), button);
}

// A book of one chapter of 4 pages whose first page holds `lines`.
BookSpec link_book(std::vector<std::string> lines, int pages = 4) {
  BookSpec book = BookSpec::simple("DATA.ABC", "Links", {pages});
  book.chapters[0].page_lines = {std::move(lines)};
  return book;
}

records::LocationBuffer target(const std::string& name, int page_index, int line,
                               const std::string& book = "DATA.ABC") {
  records::LocationBuffer buffer = records::blank_location();
  records::LocationRecord rec(buffer);
  rec.set_name(name);
  rec.set_book_file(book);
  rec.set_chapter_number(1);
  rec.set_chapter_index(0);
  rec.set_page_index(static_cast<float>(page_index));
  rec.set_page_record(static_cast<float>(3 + page_index + 1));  // page_base 3 for one chapter
  rec.set_line_marker(static_cast<float>(line));
  return buffer;
}

}  // namespace

TEST(WordExtraction, CutsTheClickedWordWithItsNeighbouringBlanks) {
  using Kind = search::PickedWord::Kind;
  struct Case {
    const char* row;
    int x;
    Kind kind;
    const char* word;
  };
  const Case cases[] = {
      {"see terms here", 5, Kind::word, " terms "},
      {"alpha;beta", 6, Kind::word, "beta"},      // the line's end
      {"alpha;beta  ", 6, Kind::word, "beta "},
      {"alpha;beta", 0, Kind::word, "alpha"},
      {"a word, and", 3, Kind::word, " word"},
      {"(word) x", 2, Kind::word, "word"},
      {"say \"hi\" now", 5, Kind::word, "hi "},  // a quote ends the word as a blank does
      {"so \"hi there", 4, Kind::word, "hi "},
      {"x, y", 1, Kind::no_word, ""},
      {"f(x)", 1, Kind::no_word, ""},
      {"a b", 1, Kind::blank, ""},
      {"ab", 5, Kind::blank, ""},                 // past the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.row) + " @" + std::to_string(c.x));
    search::PickedWord w = search::extract_word(c.row, c.x);
    EXPECT_EQ(w.kind, c.kind);
    EXPECT_EQ(w.text, c.word);
  }
}

TEST(Hyperlinks, NamedLinkOrHyperSearchFromTheSameLine) {
  const std::string line = "see " + kNamed + "Glossary] for terms";
  struct Case {
    const char* what;
    int x;
    int page;  // where the reader is after the click (from 1)
    bool result_bar;
  };
  const Case cases[] = {
      {"Glossary follows the link", 7, 3, false},
      {"terms is searched for between blanks", 21, 1, true},  // found on this very line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedReader r;
    BookSpec book = BookSpec::simple("DATA.ABC", "Links", {4});
    book.chapters[0].page_lines = {{line}, {"the terms of use"}, {"terms,no"}};
    write_book(r.dir.path(), book);
    records::write_location_file(r.dir / "ABC.HRK", std::vector{target("GLOSSARY", 2, 5)});
    pick(r, 1, c.x);
    r.script.check([&](const forms::Screen&) {
      EXPECT_EQ(r.app().search().form1.visible, c.result_bar);
      if (c.result_bar) {
        // The search's first hit is the clicked line itself.
        EXPECT_EQ(r.app().search().form9.Text1->text, " terms ");
        EXPECT_EQ(r.text_line(1).substr(0, 4), "see ");
      } else {
        EXPECT_EQ(r.app().window.selected_page(), c.page - 1);
        EXPECT_EQ(r.app().state.page.line_marker, 5);
      }
    });
    if (c.result_bar) r.script.key("q");
    EXPECT_FALSE(r.run().exited);
    EXPECT_FALSE(r.app().window.word_pick_picture().visible);
    // Either way a return point leads back to the first page.
    EXPECT_EQ(r.app().return_points.point(1).page_index, 0);
  }
}

TEST(Hyperlinks, WordPickModeAndPunctuation) {
  ScriptedReader r;
  write_book(r.dir.path(), link_book({"x, (y) alpha;beta"}));
  r.script.click(col_of(0), row_of(1));
  r.script.check([&](const forms::Screen& s) {
    EXPECT_TRUE(r.app().window.word_pick_picture().visible);
    EXPECT_FALSE(r.app().window.text_line(1).shown());  // the page text's frame is hidden
    EXPECT_EQ(status_line(s), shown_status("  [ Left Click - WORD SEARCH / Right Click - ABORT ]"));
    EXPECT_EQ(r.script.mouse_pointer(), 9);
    EXPECT_EQ(cells(s, row_of(1), 17, 33), "x, (y) alpha;beta");
    EXPECT_EQ(r.app().state.page.line_marker, 1);  // the click selected the line too
  });
  r.script.press(col_of(1), row_of(1)).release(col_of(1), row_of(1));  // the comma
  r.script.check([&](const forms::Screen& s) {
    EXPECT_FALSE(r.app().window.word_pick_picture().visible);
    EXPECT_TRUE(r.app().window.text_line(1).shown());
    EXPECT_EQ(status_line(s), shown_status(r.app().state.discovery.status_line));
    EXPECT_EQ(r.script.mouse_pointer(), 1);
    EXPECT_FALSE(r.app().search().form1.visible);
  });
  pick(r, 1, 3);  // "("
  r.script.check([&](const forms::Screen&) { EXPECT_FALSE(r.app().search().form1.visible); });
  pick(r, 1, 13);  // the b of beta
  r.script.check([&](const forms::Screen&) {
    EXPECT_EQ(r.app().search().form9.Text1->text, "beta ");
    EXPECT_TRUE(r.app().search().form1.visible);
  });
  r.script.key("q");
  pick(r, 1, 7);  // the a of alpha
  r.script.check([&](const forms::Screen&) { EXPECT_EQ(r.app().search().form9.Text1->text, " alpha"); });
  r.script.key("q");
  pick(r, 1, 9, 2);  // the right button only leaves
  r.script.check([&](const forms::Screen&) {
    EXPECT_FALSE(r.app().window.word_pick_picture().visible);
    EXPECT_EQ(r.app().search().form9.Text1->text, " alpha");
  });
  EXPECT_FALSE(r.run().exited);
}

TEST(Hyperlinks, NumberedLinks) {
  struct Case {
    const char* what;
    std::string word;  // after a blank on line 1
    bool index;        // "index.hyp" there
    int page;          // where the reader is afterwards (from 1)
    bool message;      // "References Uninstalled Data"
    bool searched;
  };
  const Case cases[] = {
      {"record 12", kNumbered + "12]", true, 3, false, false},
      {"without the index the word is searched for", kNumbered + "12]", false, 1, false, true},
      {"past the index's end", kNumbered + "11]", true, 1, true, false},
      {"an empty record", kNumbered + "4]", true, 1, true, false},
      {"a record of a book not installed", kNumbered + "5]", true, 1, true, false},
      {"a flag without a number is a named link", kNumbered + "abc]", true, 4, false, false},  // "GO ♥ABC"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedReader r;
    write_book(r.dir.path(), link_book({"go " + c.word + " now"}));
    if (c.index) {
      std::vector<records::LocationBuffer> index(12, records::blank_location());
      index[11] = target("", 2, 7);           // record 12: page 3, line 7
      index[4] = target("", 1, 1, "DATA.XYZ");  // record 5
      if (std::string(c.what).find("end") != std::string::npos) index.resize(10);
      records::write_location_file(r.dir / "index.hyp", index);
    }
    // Without a § the whole line up to the "]" names the hyperflag.
    records::write_location_file(r.dir / "ABC.HRK", std::vector{target("GO " + kNumbered + "ABC", 3, 2)});
    pick(r, 1, 4);
    r.script.check([&](const forms::Screen&) {
      EXPECT_EQ(on_screen(r, "References Uninstalled Data"), c.message) << r.screen_text();
      EXPECT_EQ(r.app().search().form1.visible, c.searched);
    });
    if (c.message || c.searched) r.script.key("Enter");
    if (c.searched) r.script.key("q");
    EXPECT_FALSE(r.run().exited);
    EXPECT_EQ(r.app().window.selected_page(), c.page - 1);
    if (c.page == 3) {
      EXPECT_EQ(r.app().state.page.line_marker, 7);
    }
  }
}

TEST(Hyperlinks, StoredNumberedTargetsAndTheJKey) {
  ScriptedReader r;
  r.options.hyperflag_edit = true;
  write_book(r.dir.path(), link_book({"first"}));
  records::write_location_file(r.dir / "index.hyp", std::vector<records::LocationBuffer>{});
  r.script.keys({"Down", "M"}).type("3").key("Enter");    // no line marked: an empty target
  r.script.keys({"Down", "T", "M"}).type("5x").key("Enter");  // page 3, line 1
  r.script.keys({"M"}).type("0").key("Enter");            // 0 is not written
  r.script.keys({"Home", "J"}).type("3").key("Enter");
  r.script.check([&](const forms::Screen&) {
    EXPECT_TRUE(on_screen(r, "References Uninstalled Data")) << r.screen_text();
  });
  r.script.key("Enter");
  r.script.keys({"J"}).type("5").key("Enter");
  EXPECT_FALSE(r.run().exited);
  std::vector<records::LocationBuffer> index = records::read_location_file(r.dir / "index.hyp");
  ASSERT_EQ(index.size(), 5u);
  EXPECT_EQ(records::ConstLocationRecord(index[0]).line_marker(), 0);  // the gap reads as empty
  EXPECT_EQ(records::ConstLocationRecord(index[2]).page_index(), 1);
  EXPECT_EQ(records::ConstLocationRecord(index[2]).line_marker(), 0);
  EXPECT_EQ(records::ConstLocationRecord(index[4]).page_index(), 2);
  EXPECT_EQ(records::ConstLocationRecord(index[4]).line_marker(), 1);
  EXPECT_EQ(r.app().window.selected_page(), 2);
  EXPECT_EQ(r.app().state.page.line_marker, 1);
}

TEST(Hyperlinks, TheJKeyFollowsANamedLink) {
  for (bool index : {false, true}) {
    SCOPED_TRACE(index ? "with index.hyp" : "without index.hyp");
    ScriptedReader r;
    write_book(r.dir.path(), link_book({"first"}));
    if (index) records::write_location_file(r.dir / "index.hyp", std::vector{target("", 1, 2)});
    records::write_location_file(r.dir / "ABC.HRK", std::vector{target("GLOSSARY", 3, 4)});
    r.script.key("J").type("Glossary  ").key("Enter");
    r.script.check([&](const forms::Screen&) { EXPECT_EQ(r.app().window.selected_page(), 3); });
    r.script.key("J").type("1").key("Enter");  // a number: only with the index
    EXPECT_FALSE(r.run().exited);
    EXPECT_EQ(r.app().window.selected_page(), index ? 1 : 3);
  }
}

TEST(Hyperlinks, ContentsLinesOpenTheirChapter) {
  struct Case {
    const char* line;
    const char* chapter;  // the chapter list entry opened
  };
  const Case cases[] = {{"  7 Tables", "007"}, {"-B Index", "-B"}, {"AP Appendix", "APP"}, {"Intro", "-C"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ScriptedReader r;
    BookSpec book;
    book.file_name = "DATA.ABC";
    book.title = "Long";
    book.codes = "-C-BAP";
    book.chapters.push_back({"Contents", 1, {{c.line}}, ""});
    book.chapters.push_back({"Index", 1, {}, ""});
    for (int i = 1; i <= 120; ++i) book.chapters.push_back({"Chapter " + std::to_string(i), 1, {}, ""});
    book.chapters.push_back({"Appendix", 1, {}, ""});  // listed last, as "APP" here
    write_book(r.dir.path(), book);
    pick(r, 1, 4);
    if (std::string(c.chapter) == "-C") r.script.key("q");  // an ordinary word: searched for
    EXPECT_FALSE(r.run().exited);
    EXPECT_EQ(r.app().window.selected_chapter_label(), c.chapter);
    EXPECT_FALSE(r.app().window.word_pick_picture().visible);
  }
}

TEST(Hyperlinks, ObjectLinkOnASelectedLineShowsItsFigure) {
  for (bool mono : {false, true}) {
    SCOPED_TRACE(mono ? "mono" : "colour");
    ScriptedReader r;
    r.options.mono = mono;
    write_book(r.dir.path(), link_book({"a map " + kObject + "Fmap] here"}));
    r.dir.write_file("FMAP", "colour map\r\n");
    r.dir.write_file("MFMAP", "mono map\r\n");
    r.script.key("T");
    r.script.check([&](const forms::Screen&) {
      EXPECT_TRUE(r.app().figures().form5.visible);
      EXPECT_TRUE(on_screen(r, mono ? "mono map" : "colour map")) << r.screen_text();
    });
    r.script.key("Esc");
    EXPECT_FALSE(r.run().exited);
    EXPECT_FALSE(r.app().figures().form5.visible);
  }
}

TEST(Hyperlinks, FigureAndPictureKeys) {
  struct Case {
    const char* key;
    const char* answer;
    bool figure;
  };
  const Case cases[] = {{"I", "map", true}, {"I", "fmap", true}, {"I", "../fmap", false},
                        {"I", "none", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.answer);
    ScriptedReader r;
    write_book(r.dir.path(), link_book({"first"}));
    r.dir.write_file("FMAP", "the map\r\n");
    r.script.key(c.key);
    r.script.check([&](const forms::Screen& s) { EXPECT_EQ(cells(s, 23, 1, 4), "Fi1 "); });  // the tag's label is 3 wide
    r.script.type(c.answer).key("Enter");
    r.script.check([&](const forms::Screen&) { EXPECT_EQ(r.app().figures().form5.visible, c.figure); });
    EXPECT_FALSE(r.run().exited);
  }
  // P with an answer that holds a dot runs nothing, even when that file is there.
  ScriptedReader r;
  write_book(r.dir.path(), link_book({"first"}));
  r.dir.write_file("PCHART.EXE", "#!/bin/sh\ntouch ran\n");
  std::filesystem::permissions(r.dir / "PCHART.EXE", std::filesystem::perms::owner_all);
  r.script.key("P");
  r.script.check([&](const forms::Screen& s) { EXPECT_EQ(cells(s, 23, 1, 3), "Pic"); });
  r.script.type("chart.exe").key("Enter");
  EXPECT_FALSE(r.run().exited);
  EXPECT_FALSE(r.dir.exists("ran"));
}

}  // namespace hyperlinks_test
