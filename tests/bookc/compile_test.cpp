/*
 * Feeds small book sources to bookc::compile_book in a temporary directory and checks what comes
 * out. Successful books are read back through the record layer into plain vectors, so a test
 * compares labels, titles, tags and page lines instead of bytes. Refused sources are checked for
 * the position and reason in the first error and for a directory without new files. Two tests call
 * the number parser and the bounded file reader directly. Source and output share one directory,
 * so book.src appears in its listings and later compiles see the files of earlier ones.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "records/location_record.hpp"
#include "records/book_records.hpp"
#include "records/chapter_walk.hpp"
#include "records/book_writer.hpp"
#include "compiler.hpp"
#include "input_file.hpp"
#include "support/temp_dir.hpp"

namespace compile_test {

namespace {

using testing_support::TempDir;

// A compiled book read back through the record layer.
struct ReadBook {
  // Kept as the raw buffer; tests that need trailer fields build their own ConstTrailerRecord over
  // it.
  records::DirectoryBuffer trailer{};
  std::vector<std::string> labels;
  std::vector<std::string> titles;
  // One entry per chapter: the record number just before its first page, so page p counted from 1
  // is record first_page_before + p.
  std::vector<std::int32_t> first_page_before;
  // pages[c][p] = the 18 lines of page p of chapter c, trailing blanks removed
  std::vector<std::vector<std::vector<std::string>>> pages;
  // tags[c][p] runs parallel to pages[c][p]; a page without a tag holds an empty string.
  std::vector<std::vector<std::string>> tags;
  std::int64_t trailer_number = 0;
};

// Strips blanks only, not tabs. A string of nothing but blanks finds no last character, and the
// npos case turns it into an empty string instead of overflowing end + 1 into a wrong length.
std::string rtrim(std::string_view s) {
  std::size_t end = s.find_last_not_of(' ');
  return std::string(s.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

// Reads the trailer first, because both the chapter walk and the labels are derived from it, then
// collects each chapter's pages in list order.
ReadBook read_book(const std::filesystem::path& path) {
  ReadBook book;
  records::BookFile file(path);
  book.trailer_number = file.trailer_number();
  file.read_trailer(book.trailer);
  records::ConstTrailerRecord trailer(book.trailer);
  records::DirectoryBuffer buffer{};
  records::ChapterWalk chapters(file, trailer, buffer, records::ChapterWalk::BeforeFile::failure);
  // The codes hold two characters per coded chapter, and the numbered chapters are filled in from
  // the count: "IN-CAP" with 5 chapters gives IN, -C, 01, 02, AP.
  book.labels = records::chapter_list_labels(trailer.chapter_codes(), chapters.chapter_count());
  // next() has to succeed before chapter() and page_count() are used, since it moves the walk to
  // the chapter they describe.
  while (chapters.next()) {
    const records::ConstChapterRecord chapter = chapters.chapter();
    book.titles.emplace_back(chapter.chapter_title());
    book.first_page_before.push_back(chapter.first_page_before());
    auto& pages = book.pages.emplace_back();
    auto& tags = book.tags.emplace_back();
    // Counts from 1 because first_page_before names the record ahead of the first page; starting
    // at 0 would read a record that is not part of this chapter.
    for (std::int32_t i = 1; i <= chapters.page_count(); ++i) {
      records::PageBuffer page{};
      file.read_page_record(chapter.first_page_before() + i, page);
      records::ConstPageRecord record(page);
      auto& lines = pages.emplace_back();
      for (int k = 1; k <= 18; ++k) lines.push_back(rtrim(record.line(k)));
      tags.push_back(rtrim(record.page_tag()));
    }
  }
  return book;
}

// Fills an expected page up to 18 lines with empty strings, the shape read_book gives, so a test
// spells out just the lines that carry text.
std::vector<std::string> page(std::vector<std::string> lines) {
  lines.resize(18);
  return lines;
}

std::vector<std::string> listing(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  // Directory order is unspecified, so names are sorted to make listings comparable. The sort is
  // by byte, which puts capitals before small letters: RTB.HRK comes before book.src.
  std::sort(names.begin(), names.end());
  return names;
}

// Writes the source as book.src into the output directory itself. Calling it again with the same
// directory replaces the source but leaves the earlier books and companions in place, which the
// index test depends on.
bookc::CompileResult compile(const TempDir& dir, const std::string& source, bool replace = false) {
  dir.write_file("book.src", source);
  bookc::CompileOptions options;
  options.source = dir / "book.src";
  options.output_dir = dir.path();
  options.replace_unknown = replace;
  return bookc::compile_book(options);
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += line + "\n";
  return out;
}

TEST(Compile, RoundTripThroughTheRecordLayer) {
  TempDir dir;
  const std::string source =
      "@# the whole format in one book\n"
      "@book data.rtb\n"
      "@title Round Trip\n"
      "@titleline ZEB(c) Round Trip                  0526\n"
      "@chapter IN Introduction\n"
      "@tag START\n"
      "See {>Glossary} and {F:map}, run {P:calc} or chart {V:sales}.\n"
      "Jump {#12} here.{!}\n"
      "\n"
      "\n"
      "Second paragraph after one blank line, caf\xC3\xA9.\n"
      "@target Glossary\n"
      "@comment 7\n"
      "A comment.\n"
      "@end\n"
      "Target line.\n"
      "@chapter -C Contents\n"
      "@verbatim\n"
      "IN  Introduction\n"
      "01\tFirst\n"
      "\n"
      "@@ at sign\n"
      "@end\n"
      "@chapter 1 First\n"
      "@target 3\n"
      "Numbered target.\n"
      "@page\n"
      "@tag SECOND\n"
      "Page two.\n"
      "@chapter # Second\n"
      "@chapter AP Appendix\n";
  bookc::CompileResult result = compile(dir, source);
  ASSERT_TRUE(result.ok) << joined(result.errors);
  // The source says data.rtb; the book's name comes out in capitals, and its extension names the
  // companions RTB.CMT and RTB.HRK.
  EXPECT_EQ("DATA.RTB", result.book_file);
  EXPECT_EQ((std::vector<std::string>{"DATA.RTB", "RTB.CMT", "RTB.HRK", "book.src", "index.hyp"}),
            listing(dir.path()));
  EXPECT_TRUE(records::check_book(dir.path(), "DATA.RTB").is_book());

  ReadBook book = read_book(dir / "DATA.RTB");
  records::ConstTrailerRecord trailer(book.trailer);
  EXPECT_EQ("Round Trip", trailer.book_title());
  EXPECT_EQ("ZEB(c) Round Trip                  0526", trailer.title_line());
  // The source has no directive for the date: the expected value is the last four characters of
  // the @titleline text.
  EXPECT_EQ("0526", trailer.process_date());
  // Numbered chapters add no code, so just IN, -C and AP appear here; "@chapter #" takes the next
  // free number, which makes Second chapter 02.
  EXPECT_EQ("IN-CAP", trailer.chapter_codes());
  // IN, -C, 02 and AP have one page each and 01 has two, 6 in all. A chapter without text still
  // gets a page.
  EXPECT_EQ(6, trailer.total_pages());
  EXPECT_EQ((std::vector<std::string>{"IN", "-C", "01", "02", "AP"}), book.labels);
  EXPECT_EQ((std::vector<std::string>{"Introduction", "Contents", "First", "Second", "Appendix"}),
            book.titles);

  // Links become a flag byte, the name and a closing bracket; literals are split where the next
  // character would be read as part of the hex escape. "Target line." would fit behind the
  // paragraph before it (44 + 1 + 12 = 57 of 60 columns), so its own line shows that a directive
  // ends a paragraph. Two blank source lines shrink to one, a verbatim tab fills up to column 8,
  // and "@@" yields one "@".
  const std::vector<std::vector<std::vector<std::string>>> expected = {
      {page({"See \x15Glossary] and \x04"
             "Fmap], run \x04Pcalc] or chart \x04Vsales].",
             "Jump \x03"
             "12] here.\x01",
             "", "Second paragraph after one blank line, caf\x82.", "Target line."})},
      {page({"IN  Introduction", "01      First", "", "@ at sign"})},
      {page({"Numbered target."}), page({"Page two."})},
      {page({})},
      {page({})},
  };
  EXPECT_EQ(expected, book.pages);
  EXPECT_EQ("START", book.tags[0][0]);
  EXPECT_EQ((std::vector<std::string>{"", "SECOND"}), book.tags[2]);

  // The named target points at "Target line." (line 5 of the first page).
  auto flags = records::read_location_file(dir / "RTB.HRK");
  ASSERT_EQ(1u, flags.size());
  records::ConstLocationRecord flag(flags[0]);
  EXPECT_EQ("GLOSSARY", flag.name());
  EXPECT_EQ("DATA.RTB", flag.book_file());
  // The number counts chapters from 1 and the index from 0, so the first chapter is 1 and 0.
  EXPECT_EQ(1.0f, flag.chapter_number());
  EXPECT_EQ(0.0f, flag.chapter_index());
  EXPECT_EQ(0.0f, flag.page_index());
  EXPECT_EQ(static_cast<float>(book.first_page_before[0] + 1), flag.page_record());
  EXPECT_EQ(5.0f, flag.line_marker());
  EXPECT_EQ(1.0f, flag.chapter_scroll_value());
  EXPECT_EQ(5.0f, flag.chapter_scroll_max());

  // Numbered target 3: records 1 and 2 are empty.
  auto index = records::read_location_file(dir / "index.hyp");
  // Record n of index.hyp belongs to numbered target n, so target 3 forces three records and is
  // found at index[2].
  ASSERT_EQ(3u, index.size());
  // Page lines count from 1, so a line marker of 0 tells an empty record from a used one.
  EXPECT_EQ(0.0f, records::ConstLocationRecord(index[0]).line_marker());
  EXPECT_EQ(0.0f, records::ConstLocationRecord(index[1]).line_marker());
  records::ConstLocationRecord target(index[2]);
  // This is the position in the chapter list, not the label: the chapter labelled 01 comes third,
  // after IN and -C, hence 3 here and 2 for the index from 0.
  EXPECT_EQ(3.0f, target.chapter_number());
  EXPECT_EQ(2.0f, target.chapter_index());
  EXPECT_EQ(static_cast<float>(book.first_page_before[2] + 1), target.page_record());
  EXPECT_EQ(1.0f, target.line_marker());

  // The comment sits at the page record of the page that holds the next line.
  std::string cmt = dir.read_file("RTB.CMT");
  // The comment file has a 1200-byte record for every record of the book up to its last page, 6
  // pages past page_base. The assertion also guards the copy below against running past the end.
  ASSERT_EQ(static_cast<std::size_t>(trailer.page_base() + 6) * 1200, cmt.size());
  // Records are numbered from 1 and bytes from 0, so the chapter's first page, record
  // first_page_before + 1, starts at first_page_before * 1200.
  std::size_t at = static_cast<std::size_t>(book.first_page_before[0]) * 1200;
  records::PageBuffer comment{};
  std::copy_n(cmt.begin() + static_cast<std::ptrdiff_t>(at), 1200, comment.begin());
  EXPECT_EQ(7.0f, records::ConstPageRecord(comment).number_field());
  EXPECT_EQ("A comment.", rtrim(records::ConstPageRecord(comment).line(1)));
}

// Checks wrapping by undoing it: the prose lines are joined again with single blanks and must give
// back the words that went in.
TEST(Compile, WrapsParagraphsAndPagesEvery18Lines) {
  TempDir dir;
  std::string source = "@book DATA.WRP\n@title Wrap\n@chapter 1 Long\n";
  std::string words;
  for (int i = 1; i <= 300; ++i) words += "word" + std::to_string(i) + " ";
  source += words + "{>A link that must stay whole} end\n";
  source += "- an item long enough to wrap onto a second line under its own text here\n";
  source += "@verbatim\n";
  for (int i = 1; i <= 40; ++i) source += "row " + std::to_string(i) + "\n";
  source += "@end\n";
  bookc::CompileResult result = compile(dir, source);
  ASSERT_TRUE(result.ok) << joined(result.errors);

  ReadBook book = read_book(dir / "DATA.WRP");
  std::vector<std::string> lines;
  for (const auto& p : book.pages[0]) lines.insert(lines.end(), p.begin(), p.end());
  std::string text;
  std::size_t link_lines = 0;
  for (const std::string& line : lines) {
    // Size in bytes equals width in columns here, as the text is plain ASCII and a link flag takes
    // one byte.
    EXPECT_LE(line.size(), 60u);
    // Verbatim rows and the empty lines that fill up a page are kept out of text, which would
    // otherwise gain extra blanks.
    if (line.rfind("row ", 0) == 0 || line.empty()) continue;
    // A line holding the flag must hold the closing bracket too; a link broken across two lines
    // would fail here.
    if (line.find('\x15') != std::string::npos) {
      ++link_lines;
      EXPECT_NE(std::string::npos, line.find("\x15"
                                             "A link that must stay whole]"))
          << line;
    }
    text += line + " ";
  }
  EXPECT_EQ(1u, link_lines);
  EXPECT_EQ(0u, text.rfind(words, 0)) << "the words come back in order, one blank apart";
  auto item = std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.rfind("- an item", 0) == 0; });
  // Must stop the test when the item is missing, because the next checks read the line after it.
  // The item is 72 characters long, so it cannot fit in 60 columns and a second line must exist.
  ASSERT_NE(lines.end(), item);
  EXPECT_EQ("  ", (item + 1)->substr(0, 2)) << "an item's second line hangs under its text";
  EXPECT_NE(' ', (item + 1)->at(2));

  // The 40 verbatim rows follow the prose and fill pages of 18 lines.
  auto first_row = std::find(lines.begin(), lines.end(), "row 1");
  ASSERT_NE(lines.end(), first_row);
  auto offset = static_cast<std::size_t>(first_row - lines.begin());
  for (std::size_t i = 0; i < 40; ++i) EXPECT_EQ("row " + std::to_string(i + 1), lines[offset + i]);
  // Adding 17 before dividing rounds up to whole pages: with an offset of 50, 90 lines need 107 /
  // 18 = 5 pages, and with 51 they need 108 / 18 = 6.
  EXPECT_EQ((offset + 40 + 17) / 18, book.pages[0].size());
}

// The space reserved for chapter records depends on the number of chapters. If it were too small,
// pages and chapter records would overwrite each other, which the comparison of every title and
// text would reveal.
TEST(Compile, NoChapterRecordOverlapsAPage) {
  for (int chapters : {42, 43, 44, 48, 100}) {
    SCOPED_TRACE(chapters);
    TempDir dir;
    std::string source = "@book DATA.MNY\n@title Many\n";
    for (int c = 1; c <= chapters; ++c)
      source += "@chapter " + std::to_string(c) + " Chapter " + std::to_string(c) +
                "\nText of chapter " + std::to_string(c) + ".\n";
    bookc::CompileResult result = compile(dir, source);
    ASSERT_TRUE(result.ok) << joined(result.errors);

    ReadBook book = read_book(dir / "DATA.MNY");
    records::ConstTrailerRecord trailer(book.trailer);
    // Measured in chapter records, six of which take the space of one page record: the last one
    // has to end before the first page begins.
    EXPECT_LE(trailer.chapter_base() + chapters, 6 * trailer.page_base());
    // Integer division: 42 chapters need a base of at least 4 + 3 = 7, 48 need 8 and 100 need 14.
    EXPECT_GE(trailer.page_base(), chapters / 9 + 3);
    ASSERT_EQ(static_cast<std::size_t>(chapters), book.pages.size());
    for (int c = 1; c <= chapters; ++c) {
      const auto& pages = book.pages[static_cast<std::size_t>(c - 1)];
      ASSERT_EQ(1u, pages.size()) << c;
      EXPECT_EQ("Text of chapter " + std::to_string(c) + ".", pages[0][0]) << c;
      EXPECT_EQ("Chapter " + std::to_string(c), book.titles[static_cast<std::size_t>(c - 1)]);
    }
    EXPECT_EQ(chapters == 100 ? "100" : std::to_string(chapters), book.labels.back());
  }
}

struct ErrorCase {
  std::string name;
  std::string body;  // follows a valid header and first chapter
  int line;          // line of the error in the whole source
  std::string message;
};

TEST(Compile, ErrorsNameFileAndLineAndWriteNoBook) {
  const std::string header = "@book DATA.ERR\n@title Errors\n@chapter IN Intro\n";  // lines 1-3
  std::string codes;
  for (int i = 0; i < 32; ++i)
    codes += "@chapter " + std::string(1, static_cast<char>('A' + i % 26)) +
             std::string(1, static_cast<char>('a' + i / 26)) + " Coded\n";
  std::string comment;
  for (int i = 0; i < 10; ++i) comment += "paragraph\n\n";  // 19 lines with the blanks between
  const std::vector<ErrorCase> cases = {
      {"unknown directive", "text\n@picture cat\n", 5, "unknown directive @picture"},
      {"verbatim too long", "@verbatim\n" + std::string(61, 'x') + "\n@end\n", 5,
       "61 columns long; a line holds 60"},
      {"outside code page 850", "ok\nthe character \xE4\xB8\xAD here\n", 5,
       "U+4E2D is not in code page 850"},
      {"too many codes", codes, 35, "too many chapter codes"},
      {"coded after numbered", "@chapter 1 One\n@chapter XY Late\n", 5,
       "coded chapters come first"},
      {"after the appendix", "@chapter AP App\n@chapter 1 One\n", 5, "AP chapter"},
      {"numbers in order", "@chapter 2 Two\n", 4, "out of order; the next is 1"},
      {"unclosed verbatim", "@verbatim\nrow\n", 4, "@verbatim is not closed"},
      {"bad link form", "see {?what}\n", 4, "unknown link form {?what}"},
      {"flag glyph", "\xE2\x99\xA5 12\n", 4, "stands for a link flag"},
      {"comment too long", "@comment\n" + comment + "@end\n", 4, "a comment page holds 18"},
      {"comment number nan", "@comment nan\nc\n@end\nx\n", 4,
       "@comment nan: a comment number is a finite decimal number"},
      {"comment number beyond a single", "@comment 1e300\nc\n@end\nx\n", 4,
       "@comment 1e300: the comment number is too large"},
      {"numbered link beyond the targets", "see {#100001}\n", 4,
       "a numbered link needs a number from 1 to 100000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    bookc::CompileResult result = compile(dir, header + c.body);
    EXPECT_FALSE(result.ok);
    ASSERT_FALSE(result.errors.empty());
    std::string expected_prefix = (dir / "book.src").string() + ":" + std::to_string(c.line) + ": ";
    // rfind with position 0 can match at the very start only, so this tests for a prefix.
    EXPECT_EQ(0u, result.errors[0].rfind(expected_prefix, 0)) << result.errors[0];
    EXPECT_NE(std::string::npos, result.errors[0].find(c.message)) << result.errors[0];
    // The source alone remains: neither a book nor a companion file may be left after an error.
    EXPECT_EQ((std::vector<std::string>{"book.src"}), listing(dir.path()));
  }
}

TEST(Compile, CommentNumbersAreDecimalsASingleHolds) {
  struct Case {
    std::string text;
    float stored;         // when accepted
    std::string problem;  // part of the reason when refused
  };
  const std::string not_a_number = "a finite decimal number other than 0";
  // The limits are those of a single: 3.4e38 still fits and 3.5e38 does not. 1e-50 is refused
  // because it would round to 0, though it was not written as zero, so its reason differs from
  // that of "0e5".
  const std::vector<Case> cases = {
      {"7", 7.0f, ""},
      {"+7", 7.0f, ""},
      {"-2", -2.0f, ""},
      {"2.5", 2.5f, ""},
      {".5", 0.5f, ""},
      {"1.5E3", 1500.0f, ""},
      {"3.4e38", 3.4e38f, ""},
      {"-3.4e38", -3.4e38f, ""},
      {"1e-40", 1e-40f, ""},  // subnormal, still not 0
      {"nan", 0, not_a_number},
      {"NaN", 0, not_a_number},
      {"inf", 0, not_a_number},
      {"-infinity", 0, not_a_number},
      {"0x10", 0, not_a_number},
      {"0", 0, not_a_number},
      {"-0.0", 0, not_a_number},
      {"0e5", 0, not_a_number},
      {"1e", 0, not_a_number},
      {"e5", 0, not_a_number},
      {"1.5.2", 0, not_a_number},
      {"7 pages", 0, not_a_number},
      {"1e300", 0, "too large"},
      {"-1e39", 0, "too large"},
      {"3.5e38", 0, "too large"},
      {"1e400", 0, "too large"},
      {"1e-50", 0, "too small"},
      {"-1e-400", 0, "too small"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    float number = 0;
    std::string problem;
    bool ok = bookc::parse_comment_number(c.text, number, problem);
    if (c.problem.empty()) {
      EXPECT_TRUE(ok) << problem;
      // Exact comparison is intended: the parsed text has to round to the same single as the
      // literal in the table.
      EXPECT_EQ(c.stored, number);
    } else {
      EXPECT_FALSE(ok) << number;
      EXPECT_NE(std::string::npos, problem.find(c.problem)) << problem;
    }
  }
}

// The file type has to be checked before any reading: opening a FIFO without a writer blocks, and
// /dev/zero never ends, so a missing check would hang this test instead of failing it.
TEST(Compile, StubIsARegularFileOfBoundedSize) {
  struct Case {
    std::string name;
    std::string stub;                          // the @stub argument
    std::function<void(const TempDir&)> make;  // makes the stub in the directory
    std::string message;                       // empty: the book is written
  };
  const std::string program(1300, 'P');
  const std::vector<Case> cases = {
      {"regular file", "prog.bin", [&](const TempDir& d) { d.write_file("prog.bin", program); },
       ""},
      {"missing", "none.bin", [](const TempDir&) {}, "the stub file none.bin cannot be read"},
      {"directory", "sub",
       [](const TempDir& d) { std::filesystem::create_directory(d / "sub"); },
       "the stub file sub is a directory, not a regular file"},
      {"FIFO without a writer", "pipe",
       [](const TempDir& d) { ASSERT_EQ(0, ::mkfifo((d / "pipe").c_str(), 0600)); },
       "the stub file pipe is not a regular file"},
      {"endless device", "/dev/zero", [](const TempDir&) {},
       "the stub file /dev/zero is not a regular file"},
      {"one byte over 64 MB", "big.bin",
       [](const TempDir& d) {
         // Growing an empty file with resize_file makes one just past the limit without writing 64
         // MB of data.
         d.write_file("big.bin", "");
         std::filesystem::resize_file(d / "big.bin", bookc::max_stub_bytes + 1);  // sparse
       },
       "the stub file big.bin is larger than 64 MB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    c.make(dir);
    // Taken after the stub is made and before compile adds book.src, which is why that name is put
    // in by hand below.
    std::vector<std::string> before = listing(dir.path());
    bookc::CompileResult result =
        compile(dir, "@book READSTB.EXE\n@title Stub\n@stub " + c.stub +
                         "\n@chapter 1 One\ntext\n");
    if (c.message.empty()) {
      ASSERT_TRUE(result.ok) << joined(result.errors);
      std::string book = dir.read_file("READSTB.EXE");
      // The stub's bytes come first in the file, unchanged, and the book must still be recognised
      // with them in front.
      EXPECT_EQ(program, book.substr(0, program.size()));
      EXPECT_TRUE(records::check_book(dir.path(), "READSTB.EXE").is_book());
      continue;
    }
    EXPECT_FALSE(result.ok);
    ASSERT_FALSE(result.errors.empty());
    EXPECT_EQ(0u, result.errors[0].rfind((dir / "book.src").string() + ":3: " + c.message, 0))
        << result.errors[0];
    before.push_back("book.src");
    std::sort(before.begin(), before.end());
    EXPECT_EQ(before, listing(dir.path())) << "no book is written";
  }
}

TEST(Compile, InputFilesAreReadUpToTheirLimit) {
  TempDir dir;
  dir.write_file("ten", "0123456789");
  std::string bytes;
  // The limit is inclusive: ten bytes pass with a limit of 10. A result without a problem converts
  // to false.
  EXPECT_FALSE(bookc::read_input_file(dir / "ten", 10, bytes));
  EXPECT_EQ("0123456789", bytes);
  bookc::InputProblem over = bookc::read_input_file(dir / "ten", 9, bytes);
  EXPECT_EQ(bookc::InputProblem::Kind::too_large, over.kind);
  // The buffer still held the digits of the call before, so this shows that a refused read empties
  // it.
  EXPECT_EQ("", bytes);
}

TEST(Compile, ReplaceOptionPutsQuestionMarks) {
  TempDir dir;
  bookc::CompileResult result =
      compile(dir, "@book DATA.REP\n@title R\n@chapter 1 One\nthe \xE4\xB8\xAD sign\n", true);
  ASSERT_TRUE(result.ok) << joined(result.errors);
  // The character's three UTF-8 bytes become a single question mark, not one for each byte.
  EXPECT_EQ("the ? sign", read_book(dir / "DATA.REP").pages[0][0][0]);
}

TEST(Compile, IndexKeepsOtherBooksTargets) {
  TempDir dir;
  auto source = [](const std::string& name, int target) {
    return "@book " + name + "\n@title T\n@chapter 1 One\n@target " + std::to_string(target) +
           "\nline\n";
  };
  ASSERT_TRUE(compile(dir, source("DATA.ONE", 2)).ok);
  ASSERT_TRUE(compile(dir, source("DATA.TWO", 1)).ok);
  ASSERT_TRUE(compile(dir, source("DATA.ONE", 3)).ok);  // moves ONE's target from 2 to 3
  // After the three compiles record 1 belongs to DATA.TWO, record 2 was filled by the first
  // DATA.ONE and emptied when its target moved, and record 3 holds the new one. Recompiling a book
  // thus clears its own old records and leaves those of other books alone.
  auto index = records::read_location_file(dir / "index.hyp");
  ASSERT_EQ(3u, index.size());
  EXPECT_EQ("DATA.TWO", records::ConstLocationRecord(index[0]).book_file());
  EXPECT_EQ(0.0f, records::ConstLocationRecord(index[1]).line_marker());
  EXPECT_EQ("DATA.ONE", records::ConstLocationRecord(index[2]).book_file());

  // Record 1 is taken by DATA.TWO, so a third book claiming target 1 is refused as a whole rather
  // than taking the record over.
  bookc::CompileResult clash = compile(dir, source("DATA.THR", 1));
  EXPECT_FALSE(clash.ok);
  ASSERT_FALSE(clash.errors.empty());
  EXPECT_NE(std::string::npos, clash.errors[0].find(":4: index.hyp record 1 belongs to DATA.TWO"))
      << clash.errors[0];
  EXPECT_FALSE(std::filesystem::exists(dir / "DATA.THR"));
}

}  // namespace

}  // namespace compile_test
