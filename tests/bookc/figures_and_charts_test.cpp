// @figure and @chart blocks: the files they give read back by the reader's own figure viewer
// and chart reader, the charts of other books kept in master.crt, the errors that write
// nothing, and the figures and charts "bookc --source" gives back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "book_to_source.hpp"
#include "compiler.hpp"
#include "records/chart_file.hpp"
#include "records/figure_file.hpp"
#include "screens/chart_viewer.hpp"
#include "search/figure_viewer.hpp"
#include "support/book_builder.hpp"
#include "support/chart_builder.hpp"
#include "support/scripted_reader.hpp"
#include "support/temp_dir.hpp"
#include "support/text_helpers.hpp"
#include "text/strings.hpp"

namespace figures_and_charts_test {

namespace {

namespace fs = std::filesystem;
using testing_support::BookSpec;
using testing_support::ChartPageSpec;
using testing_support::ScriptedReader;
using testing_support::TempDir;

// A book with a figure, its mono variant and a chart of two pages.
const std::string kSource =
    "@book DATA.FIG\n"
    "@title Figures and Charts\n"
    "@chapter 1 One\n"
    "A map {F:map} and a chart {V:sales}.\n"
    "@figure FMAP\n"
    "ZEB►\n"
    "T►5\n"
    "l► 10\n"
    "W►20\n"
    "The harbour ┌─┐\n"
    "@@ the quay\n"
    "@end\n"
    "Text after the figure.\n"
    "@figure MFMAP\n"
    "The harbour in mono\n"
    "@end\n"
    "@chart sales Sales\n"
    "@cell A1 Spring\n"
    "Spring sales rose.\n"
    "\n"
    "\tBy a tenth.\n"
    "\n"
    "@cell c4 Summer\n"
    "Summer.\n"
    "@end\n";

// Puts a line end after every entry, so a failing assertion prints the compiler's errors one to a
// line; an empty list gives an empty string.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

bookc::CompileResult compile(const fs::path& source, const fs::path& out) {
  bookc::CompileOptions options;
  options.source = source;
  options.output_dir = out;
  return bookc::compile_book(options);
}

// Writes the text under the given name in dir and compiles it from there. The compiler's errors
// begin with that full path, which is why the tests build the expected text from dir / name.
// Compiling a changed book again under the same name replaces its earlier source.
bookc::CompileResult compile_text(const TempDir& dir, const std::string& name,
                                  const std::string& source, const fs::path& out) {
  dir.write_file(name, source);
  return compile(dir / name, out);
}

// Bare names of what lies directly in the directory, sorted because directory_iterator gives no
// fixed order. An empty directory gives an empty list, which the error test compares against.
std::vector<std::string> listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The lines of a file as the figure viewer reads them.
std::vector<std::string> figure_lines(const fs::path& path) {
  // Comparing these lists instead of the bytes leaves the kind of line end out of the comparison,
  // so a file with bare line feeds can equal one with carriage returns and line feeds.
  std::vector<std::string> lines;
  records::LineReader in(path);
  while (!in.at_end()) lines.push_back(in.next_line(records::figure_line_width));
  return lines;
}

// What the chart viewer shows of a chart, page by page: cell, mark, title, caption, lines.
std::vector<std::string> chart_as_shown(const fs::path& chart_file, const std::string& name) {
  // The name is given as a link has it, without the V: chart_index_name turns "sales" into the
  // index's VSALES. A chart that is not found gives an empty list, and the tests use that as the
  // sign that a chart has gone.
  records::ChartFile file(chart_file);
  records::Chart chart;
  if (file.load(records::chart_index_name(name), chart) != records::ChartLookup::found) return {};
  std::vector<std::string> shown;
  for (std::size_t k = 0; k < chart.pages.size(); ++k) {
    records::PageBuffer buffer{};
    // A chart's pages are consecutive records, so page k, counted from 0, is k records after the
    // first one.
    file.read_page(chart.first_record + static_cast<std::int64_t>(k), buffer);
    records::ConstChartPage page(buffer);
    std::string text = "cell " + std::to_string(static_cast<int>(page.cell_number())) + " at " +
                       std::to_string(page.marker_x()) + "," + std::to_string(page.marker_y()) +
                       " [" + text::trim(page.chart_title()) + "] [" +
                       text::trim(page.chart_caption()) + "] content " +
                       std::to_string(page.content_flag()) + " version " +
                       std::to_string(static_cast<int>(page.data_version()));
    for (int line = 1; line <= records::lines_per_page; ++line)
      if (!text::trim(page.line(line)).empty())
        text += " | " + std::to_string(line) + ":" + text::rtrim(page.line(line));
    shown.push_back(text);
  }
  return shown;
}

}  // namespace

TEST(FiguresAndCharts, TheReaderShowsWhatTheBlocksGive) {
  // The book is compiled into the reader's own directory, and this has to happen before r.run().
  // The keys and checks below are first gathered in r.script, in the order in which the run is to
  // take them.
  ScriptedReader r;
  bookc::CompileResult compiled = compile_text(r.dir, "book.src", kSource, r.dir.path());
  ASSERT_TRUE(compiled.ok) << joined(compiled.errors);
  // The order counts in this comparison: the figures as the source gives them, then the chart
  // file, and the book itself last.
  EXPECT_EQ(compiled.written,
            (std::vector<std::string>{"FMAP", "MFMAP", "master.crt", "DATA.FIG"}));
  // The figure is stored in code page 850 with carriage return and line feed: ► becomes byte 10
  // hex, the box characters DA, C4 and BF, and the doubled @ a single one. The literals are split
  // after \x10 where a digit follows, because a hex escape would otherwise take that digit in as
  // well.
  EXPECT_EQ(r.dir.read_file("FMAP"),
            "ZEB\x10\r\nT\x10" "5\r\nl\x10 10\r\nW\x10" "20\r\nThe harbour \xDA\xC4\xBF\r\n"
            "@ the quay\r\n");

  // The figure where its header puts it, 20 wide and grown to its two lines.
  r.script.key("I").type("map").key("Enter");
  r.script.check([&](const forms::Screen& s) {
    const search::Form5& w = r.app().figures().form5;
    ASSERT_TRUE(w.visible) << r.screen_text();
    // Left and top come straight from "l► 10" and "T►5", so a small letter and a blank before the
    // number are accepted. The border adds two each way: width 20 + 2 = 22, height 2 lines + 2 =
    // 4. The text therefore starts one cell further in, at row 6 and column 11.
    EXPECT_EQ(w.left, 10);
    EXPECT_EQ(w.top, 5);
    EXPECT_EQ(w.width, 22);
    EXPECT_EQ(w.height, 4);
    EXPECT_EQ(testing_support::cells(s, 6, 11, 25), "The harbour ┌─┐");
    EXPECT_EQ(testing_support::cells(s, 7, 11, 21), "@ the quay ");
  });
  r.script.key("Esc");

  // The chart: its first page at once, the page of C4 after moving there.
  r.script.key("V").type("sales").key("Enter");
  r.script.check([&](const forms::Screen&) {
    const screens::Form13& f = r.app().charts().form13;
    ASSERT_TRUE(f.visible) << r.screen_text();
    EXPECT_EQ(f.Label6->caption, "Sales");
    EXPECT_EQ(f.Label5->caption, "Spring");
    EXPECT_EQ(r.text_line(1), testing_support::pad("Spring sales rose."));
    EXPECT_EQ(r.text_line(3), testing_support::pad("        By a tenth."));
  });
  // From A1 to C4 is three rows down and two columns right.
  r.script.key("Down").key("Down").key("Down").key("Right").key("Right");
  r.script.check([&](const forms::Screen&) {
    const screens::Form13& f = r.app().charts().form13;
    EXPECT_EQ(f.Label5->caption, "Summer");
    EXPECT_EQ(r.text_line(1), testing_support::pad("Summer."));
  });
  r.script.key("Esc");
  EXPECT_FALSE(r.run().exited);

  // Cells are numbered along the rows, ten columns to a row, while the mark counts column and row
  // from 0. C4 has its mark at 2,3 and the number 3 * 10 + 2 + 1 = 33; A1 has its mark at 0,0 and
  // the number 1. The source wrote c4 with a small letter.
  EXPECT_EQ(chart_as_shown(r.dir / "master.crt", "sales"),
            (std::vector<std::string>{
                "cell 1 at 0,0 [Sales] [Spring] content -1 version 2 | 1:Spring sales rose. "
                "| 3:        By a tenth.",
                "cell 33 at 2,3 [Sales] [Summer] content -1 version 2 | 1:Summer."}));
}

// On a mono display a figure link opens the mono variant when the line marker reaches it.
TEST(FiguresAndCharts, TheMonoVariantOnAMonoDisplay) {
  ScriptedReader r;
  r.options.mono = true;
  bookc::CompileResult compiled = compile_text(r.dir, "book.src", kSource, r.dir.path());
  ASSERT_TRUE(compiled.ok) << joined(compiled.errors);
  r.script.key("Space");
  r.script.check([&](const forms::Screen& s) {
    const search::Form5& w = r.app().figures().form5;
    ASSERT_TRUE(w.visible) << r.screen_text();
    // MFMAP has no header, so the window fits its text: 19 columns and two of border make 21, in
    // the screen's corner. FMAP would be 22 wide, so the width also tells which of the two files
    // was opened.
    EXPECT_EQ(w.width, 21);
    EXPECT_EQ(testing_support::cells(s, 1, 1, 19), "The harbour in mono");
  });
  r.script.key("Esc");
  EXPECT_FALSE(r.run().exited);
}

TEST(FiguresAndCharts, ChartsOfOtherBooksAreKept) {
  TempDir dir;
  fs::create_directory(dir / "out");
  const fs::path out = dir / "out";
  auto book = [](const std::string& name, const std::string& charts) {
    return "@book DATA." + name + "\n@title Book " + name + "\n@chapter 1 One\nText.\n" + charts;
  };
  // Each chart takes six source lines and has two pages, A1 with the given text and B1 without a
  // caption. That is why the charts compiled here are expected to have a size of 2.
  auto chart = [](const std::string& name, const std::string& text) {
    return "@chart " + name + " T " + name + "\n@cell A1 C " + name + "\n" + text +
           "\n@cell B1\nsecond\n@end\n";
  };
  // Charts from elsewhere, without a book's mark: one that a book takes over by its name, one
  // that stays.
  dir.write_file("out/master.crt",
                 testing_support::chart_file_bytes({{1, 0, 0, "old sales", -1, 1, 0},
                                                    {1, 0, 0, "other", -1, 2, 0}},
                                                   {{1, "VSALES"}, {2, "VOTHER"}}));
  // Kept as the reference for every later step: VOTHER has to read the same after each compile,
  // whatever is added or taken out around it.
  const std::vector<std::string> other = chart_as_shown(out / "master.crt", "other");
  ASSERT_EQ(other.size(), 1u);

  ASSERT_TRUE(compile_text(dir, "a.src", book("AAA", chart("alpha", "alpha text")), out).ok);
  // BBB adds beta next to AAA's alpha, and its sales takes the place of the unmarked VSALES. From
  // then on sales counts as BBB's own, which the next compile relies on.
  bookc::CompileResult b = compile_text(dir, "b.src",
                           book("BBB", chart("beta", "beta text") + chart("sales", "new sales")),
                           out);
  ASSERT_TRUE(b.ok) << joined(b.errors);
  const std::vector<std::string> alpha = chart_as_shown(out / "master.crt", "alpha");
  ASSERT_EQ(alpha.size(), 2u);
  EXPECT_NE(alpha[0].find("1:alpha text"), std::string::npos) << alpha[0];
  EXPECT_NE(chart_as_shown(out / "master.crt", "beta")[0].find("1:beta text"), std::string::npos);
  EXPECT_NE(chart_as_shown(out / "master.crt", "sales")[0].find("1:new sales"), std::string::npos);
  EXPECT_EQ(chart_as_shown(out / "master.crt", "other"), other);

  // Compiled again, the book's charts are the ones its source gives now.
  ASSERT_TRUE(compile_text(dir, "b.src", book("BBB", chart("gamma", "gamma text")), out).ok);
  EXPECT_EQ(chart_as_shown(out / "master.crt", "alpha"), alpha);
  EXPECT_EQ(chart_as_shown(out / "master.crt", "beta"), std::vector<std::string>{});
  // The unmarked chart that BBB took over earlier does not come back: once replaced, it goes out
  // together with BBB's other charts.
  EXPECT_EQ(chart_as_shown(out / "master.crt", "sales"), std::vector<std::string>{});
  EXPECT_EQ(chart_as_shown(out / "master.crt", "other"), other);
  EXPECT_EQ(chart_as_shown(out / "master.crt", "gamma").size(), 2u);

  // Another book's chart under a name of the source is in the way: nothing is written.
  const std::string before = dir.read_file("out/master.crt");
  bookc::CompileResult clash =
      compile_text(dir, "c.src", book("CCC", chart("other", "x") + chart("ALPHA", "y")), out);
  EXPECT_FALSE(clash.ok);
  EXPECT_EQ(clash.errors, std::vector<std::string>{(dir / "c.src").string() +
                                                   ":11: the chart VALPHA of master.crt belongs "
                                                   "to DATA.AAA"});
  EXPECT_EQ(dir.read_file("out/master.crt"), before);
  EXPECT_FALSE(fs::exists(out / "DATA.CCC"));

  // A book whose source gives no chart any more takes its charts out; the last one out takes
  // the file with it.
  ASSERT_TRUE(compile_text(dir, "a.src", book("AAA", ""), out).ok);
  EXPECT_EQ(chart_as_shown(out / "master.crt", "alpha"), std::vector<std::string>{});
  EXPECT_EQ(chart_as_shown(out / "master.crt", "gamma").size(), 2u);
  // VOTHER belongs to no book and would keep the file in being, so the file is first replaced by
  // one with an empty index. BBB's gamma is then the only chart in it, and compiling BBB without
  // charts leaves nothing to keep.
  dir.write_file("out/master.crt", testing_support::chart_file_bytes({}, {}));
  ASSERT_TRUE(compile_text(dir, "b.src", book("BBB", chart("gamma", "g")), out).ok);
  ASSERT_TRUE(compile_text(dir, "b.src", book("BBB", ""), out).ok);
  EXPECT_FALSE(fs::exists(out / "master.crt"));

  // A master.crt without an index keeps no chart of its own: it is in the way of the book's.
  const std::string no_index(24, '\xFF');
  dir.write_file("out/master.crt", no_index);
  // A book without charts compiles beside the unreadable file, since it has nothing to put there.
  // Only the next compile, which gives a chart, is refused, and the check at the end shows that
  // neither of them changed the file.
  ASSERT_TRUE(compile_text(dir, "a.src", book("AAA", ""), out).ok);
  bookc::CompileResult refused = compile_text(dir, "b.src", book("BBB", chart("gamma", "g")), out);
  EXPECT_FALSE(refused.ok);
  ASSERT_EQ(refused.errors.size(), 1u) << joined(refused.errors);
  EXPECT_NE(refused.errors[0].find("master.crt: holds no chart index at its end"),
            std::string::npos)
      << refused.errors[0];
  EXPECT_EQ(dir.read_file("out/master.crt"), no_index);
}

TEST(FiguresAndCharts, ErrorsNameTheLineAndWriteNothing) {
  // One faulty source. The loop below puts four lines before the blocks, so a block line n is line
  // n + 4 of the source; whoever changes that heading has to move every number in the table.
  struct Case {
    std::string blocks;
    int line;  // of the source, whose first block line is 5
    const char* message;
  };
  const std::string nineteen = [] {
    std::string lines;
    for (int k = 1; k <= 19; ++k) lines += "line " + std::to_string(k) + "\n";
    return lines;
  }();
  const std::string twenty_four = [] {
    std::string lines;
    for (int k = 1; k <= 24; ++k) lines += "line " + std::to_string(k) + "\n";
    return lines;
  }();
  // An error in a line inside a block is expected at that line, while one about the block as a
  // whole, such as its name, its title, a missing @end or no content, is expected at the line that
  // opens it. Names, cells and directives are compared without regard to case, as a1, SALES, fmap
  // and w► show. The fifth directive repeats W► but is refused for the count of four, not as a
  // repeat.
  const Case cases[] = {
      {"@chart sales S\n@cell K1 x\n@end\n", 6, "@cell K1: a cell is a column A to J and a row"},
      {"@chart sales S\n@cell A11\n@end\n", 6, "@cell A11: a cell is"},
      {"@chart sales S\n@cell A1 twenty-one characters\n@end\n", 6,
       "the caption is 21 characters long; at most 20 fit"},
      {"@chart sales S\n@cell A1\n" + nineteen + "\n\n@end\n", 25,
       "the page of cell A1 takes 19 lines; a chart page holds 18"},
      {"@chart sales S\n@cell A1\n" + std::string(61, 'x') + "\n@end\n", 7,
       "a chart line is 61 columns long; a chart page holds 60"},
      {"@chart sales S\n@cell A1\n@cell a1\n@end\n", 7, "cell A1 already has a page in this chart"},
      {"@chart sales S\ntext\n@cell A1\n@end\n", 6, "text in @chart before its first @cell"},
      {"@chart sales Thirteen char\n@cell A1\n@end\n", 5,
       "the chart title is 13 characters long; at most 12 fit"},
      {"@chart toolong1 T\n@cell A1\n@end\n", 5, "the chart name toolong1 takes 9 characters"},
      {"@chart sales T\n@end\n", 5, "the chart has no @cell"},
      {"@chart sales T\n@cell A1\n@end\n@chart SALES U\n@cell A1\n@end\n", 8,
       "the chart VSALES is given twice"},
      {"@chart sales T\n@cell A1\n@page\n@end\n", 7, "@page inside @chart"},
      {"@cell A1\n", 5, "@cell belongs inside @chart"},
      {"@chart sales T\n@cell A1\n", 5, "@chart is not closed with @end"},
      {"@figure FMAP\nZEB►\nX►3\n@end\n", 7,
       "unknown figure header line X►3: the figure viewer reads W►, H►, L► and T►"},
      {"@figure FMAP\nZEB►\nW►wide\n@end\n", 7,
       "W► gives the width of the text area: a whole number from 1 to 78"},
      {"@figure FMAP\nZEB►\nT►25\n@end\n", 7, "T► gives the window's top row: a whole number from 0 to 24"},
      {"@figure FMAP\nZEB►\nW►3\nw►4\n@end\n", 8, "W► is given twice"},
      {"@figure FMAP\nZEB►\nW►3\nH►3\nL►3\nT►3\nW►4\n@end\n", 11,
       "the figure viewer reads four directives after ZEB►"},
      {"@figure FMAP\nH►3\ntext\n@end\n", 6, "header line H►3 without ZEB► before it"},
      {"@figure FMAP\n" + std::string(81, 'x') + "\n@end\n", 6,
       "a figure line is 81 characters long; the figure viewer shows 80"},
      {"@figure FMAP\n" + twenty_four + "@end\n", 29,
       "the figure has 24 lines of text; the figure viewer shows 23"},
      {"@figure FMAP\n@end\n", 5, "@figure FMAP holds no lines"},
      {"@figure MAP\nx\n@end\n", 5, "@figure MAP: a figure's name is F and its link's name"},
      {"@figure FMAP.TXT\nx\n@end\n", 5, "a figure's name holds no point"},
      {"@figure FMAP\nx\n@end\n@figure fmap\ny\n@end\n", 8, "the figure FMAP is given twice"},
      {"@figure FMAP\nsmile ☺ \xF0\x9F\x98\x80\n@end\n", 6, "is not in code page 850"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blocks);
    TempDir dir;
    // The output has a directory of its own, because book.src lies in dir and would otherwise show
    // up in the listing that has to be empty.
    fs::create_directory(dir / "out");
    bookc::CompileResult result = compile_text(
        dir, "book.src", "@book DATA.ERR\n@title Errors\n@chapter 1 One\nText.\n" + c.blocks,
        dir / "out");
    EXPECT_FALSE(result.ok);
    // The lines below read errors[0], so an empty list has to end the test here. As an ASSERT it
    // also leaves the remaining cases unrun.
    ASSERT_FALSE(result.errors.empty());
    const std::string where = (dir / "book.src").string() + ":" + std::to_string(c.line) + ": ";
    EXPECT_EQ(result.errors[0].substr(0, where.size()), where) << joined(result.errors);
    EXPECT_NE(result.errors[0].find(c.message), std::string::npos) << joined(result.errors);
    EXPECT_EQ(listing(dir / "out"), std::vector<std::string>{});
  }
}

// A book with its figures and charts, compiled, made into a source and compiled again: the same
// files, byte for byte.
TEST(FiguresAndCharts, TheSourceOfABookGivesItsFiguresAndChartsBack) {
  // Two directories, so that the second compile cannot find or reuse the files of the first.
  TempDir first, second;
  ASSERT_TRUE(compile_text(first, "book.src", kSource, first.path()).ok);
  bookc::BookToSource made = bookc::book_to_source(first / "DATA.FIG");
  ASSERT_TRUE(made.ok) << joined(made.errors);
  // No notes means that nothing of this book was left out on the way back to a source.
  EXPECT_EQ(made.notes, std::vector<std::string>{});
  EXPECT_NE(made.source.find("\n@figure FMAP\nZEB►\nT►5\n"), std::string::npos) << made.source;
  EXPECT_NE(made.source.find("\n@chart sales Sales\n@cell A1 Spring\n"), std::string::npos)
      << made.source;
  bookc::CompileResult again = compile_text(second, "again.src", made.source, second.path());
  ASSERT_TRUE(again.ok) << joined(again.errors) << made.source;
  // The two sources have different names and directories, so equal bytes also show that neither of
  // these gets into the files.
  for (const char* name : {"FMAP", "MFMAP", "master.crt", "DATA.FIG"})
    EXPECT_EQ(second.read_file(name), first.read_file(name)) << name;
}

// A library made without bookc: the figure files its links name and the charts of master.crt
// come back as the viewers read them; what a source cannot give is left out with a note.
TEST(FiguresAndCharts, TheSourceOfALibraryMadeElsewhere) {
  TempDir library, again;
  BookSpec book = BookSpec::simple("DATA.ELS", "Elsewhere", {2});
  // The byte 4 opens a link and ] closes it. The literals are split after \x04 because F is a hex
  // digit and would be taken into the escape. Page 2 links FPIC a second time, and it also links
  // FNONE, for which there is no file; the notes expected below say nothing about that.
  book.chapters[0].page_lines = {{"see \x04" "Fpic] and \x04" "Ftall] and \x04" "Vtides] here", "\x04" "Vnone] no pages"},
                                 {"and \x04" "Fpic] again, \x04" "Fnone] \x04" "Vempty]"}};
  testing_support::write_book(library.path(), book);
  // The line that begins with @ has to be doubled in the source, or it would be read as a
  // directive there. The tab and the header have to come back unchanged too, since this file is
  // compared byte for byte.
  library.write_file("FPIC", "ZEB\x10\r\nW\x10" "30\r\n@ drawn \xDA\xC4\xBF\r\n\tindented\r\n");
  // The file name is in small letters and no link names it: it comes along as the mono variant of
  // FPIC and is written as MFPIC.
  library.write_file("mfpic", "mono line\nsecond line");  // line feeds only, no last line end
  std::string tall;
  for (int k = 1; k <= 30; ++k) tall += "row " + std::to_string(k) + "\r\n";
  library.write_file("FTALL", tall);
  // The index gives the record at which each chart starts, and the first page's seventh value how
  // many pages follow: 1 makes VTIDES two pages, records 1 and 2, while the -2 of VNONE leaves it
  // none. VEMPTY's page has content flag 0, the reason for its note. VOTHER is sound but no link
  // of the book names it.
  library.write_file("master.crt",
                     testing_support::chart_file_bytes(
                         {{1, 0, 0, "high water", -1, 1, 1, "Tides"},
                          {12, 1, 1, "low water", -1, 0, 0, "Tides"},
                          {1, 0, 0, "not linked", -1, 3, 0}, {5, 4, 0, "no content", 0, 4, 0},
                          {7, 6, 0, "none", -1, 5, -2}},
                         {{1, "VTIDES"}, {3, "VOTHER"}, {4, "VEMPTY"}, {5, "VNONE"}}));

  bookc::BookToSource made = bookc::book_to_source(library / "DATA.ELS");
  ASSERT_TRUE(made.ok) << joined(made.errors);
  // Each note names the book, as the notes on the book's own records do.
  const std::string named = (library / "DATA.ELS").string() + ": ";
  // The order is part of the comparison: figures before charts, and VEMPTY before VNONE, although
  // the links name VNONE first. VOTHER gets no note, as it does not belong to this book.
  EXPECT_EQ(made.notes,
            (std::vector<std::string>{
                named + "the figure FTALL is left out of the source: it has more lines than the figure "
                "viewer shows",
                named + "the chart VEMPTY is left out of the source: page 1 holds what a source does not "
                "give (a page without content, another title, a navigator mark away from its "
                "cell or another data version)",
                named + "the chart VNONE is left out of the source: it has no pages"}));
  EXPECT_EQ(made.source.find("VOTHER"), std::string::npos) << made.source;
  // The text still holds links to the figure and charts that were left out, and the source has to
  // compile even so.
  ASSERT_TRUE(compile_text(again, "again.src", made.source, again.path()).ok) << made.source;

  EXPECT_EQ(again.read_file("FPIC"), library.read_file("FPIC"));
  // Compared as lines, not as bytes: the original has bare line feeds and no end after its last
  // line, which the compiled file need not repeat.
  EXPECT_EQ(figure_lines(again / "MFPIC"), figure_lines(library / "mfpic"));
  EXPECT_FALSE(again.exists("FTALL"));
  EXPECT_EQ(chart_as_shown(again / "master.crt", "tides"),
            chart_as_shown(library / "master.crt", "tides"));
  EXPECT_EQ(chart_as_shown(again / "master.crt", "tides").size(), 2u);
  EXPECT_EQ(chart_as_shown(again / "master.crt", "other"), std::vector<std::string>{});
}

}  // namespace figures_and_charts_test
