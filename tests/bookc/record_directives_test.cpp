// The directives that give a book's record bytes beside its text (@pagenumber, @pagechart,
// @pagebytes, @chaptertag, @chapterbytes, @chaptercodes, @reserved, @comments) and the
// @footnote block: what they store, and what they refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "compiler.hpp"
#include "records/book_records.hpp"
#include "records/footnote_record.hpp"
#include "stored_fields.hpp"
#include "support/temp_dir.hpp"

namespace record_directives_test {

namespace {

using testing_support::TempDir;

// Source and output share one directory, so the tests find the book and its companion files beside
// book.src.
bookc::CompileResult compile(const TempDir& dir, const std::string& source) {
  dir.write_file("book.src", source);
  bookc::CompileOptions options;
  options.source = dir / "book.src";
  options.output_dir = dir.path();
  return bookc::compile_book(options);
}

// Opens the book anew for each call. The number m counts records of the whole file, not pages, so
// a caller has to add the trailer's page_base() to the page's position.
records::PageBuffer page_record(const std::filesystem::path& book, std::int64_t m) {
  records::PageBuffer page{};
  records::BookFile(book).read_page_record(m, page);
  return page;
}

// The length is passed on, so zero bytes do not end the string. Nothing checks the range: offset,
// counted from 0, plus n must stay within the page record.
std::string bytes(const records::PageBuffer& page, std::size_t offset, std::size_t n) {
  return {reinterpret_cast<const char*>(page.data()) + offset, n};
}

}  // namespace

// Every single a page's number field or a footnote's stamp can hold comes back from the text
// --source writes for it: whole numbers, fractions, -0, the smallest and largest, and what no
// decimal gives.
TEST(RecordDirectives, SinglesComeBackFromTheirText) {
  const float values[] = {0.0f,
                          -0.0f,
                          1.0f,
                          76255.0f,
                          0.1f,
                          -2.5f,
                          1e-45f,
                          1.17549435e-38f,
                          std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()};
  for (float value : values) {
    bookc::SingleBytes stored = bookc::single_bytes(value);
    const std::string text = bookc::single_text(stored);
    SCOPED_TRACE(text);
    bookc::SingleBytes again{};
    std::string problem;
    ASSERT_TRUE(bookc::parse_single(text, again, problem)) << problem;
    // The stored bytes are compared, not the floats: 0 and -0 are equal as floats, and NaN is not
    // even equal to itself.
    EXPECT_EQ(again, stored);
    // rfind with position 0 tests whether the text begins with "bytes ". Infinity and NaN must be
    // written that way, and every finite value, down to the smallest, as a decimal.
    EXPECT_EQ(text.rfind("bytes ", 0) == 0, !std::isfinite(value));
  }
}

TEST(RecordDirectives, SetTheBytesTheyName) {
  TempDir dir;
  // Page directives ahead of the first @chapter apply to every page of the book, and those inside
  // a page change that page alone. Page 2 is the one with its own values, so each check below sees
  // both. {&32} stands for a blank at the start of a value, where a typed one would be hard to
  // see.
  bookc::CompileResult result =
      compile(dir,
              "@book DATA.FLD\n@title Fields\n@chaptercodes APIN\n@reserved {&32}R2\n@comments\n"
              "@pagenumber position\n@pagechart Every page\n@pagebytes 4 0A 0B\n"
              "@chapter IN Intro\n@chaptertag {&32}CH\n@chapterbytes 150 41 42\n"
              "one\n@page\n@pagenumber -2.5\n@pagechart\n@pagebytes 4 0C\n@footnote 3 verbatim\n"
              "  kept as typed\n@end\ntwo\n@page\nthree\n"
              "@chapter AP Appendix\n@footnote\nTwo words\n@end\nfour\n");
  ASSERT_TRUE(result.ok) << result.errors.front();
  const std::filesystem::path book = dir / "DATA.FLD";
  records::DirectoryBuffer trailer_bytes{};
  records::BookFile(book).read_trailer(trailer_bytes);
  records::ConstTrailerRecord trailer(trailer_bytes);
  // The chapters come as IN, then AP, while the codes are given as APIN: the directive's order is
  // stored as it stands.
  EXPECT_EQ(trailer.chapter_codes(), "APIN");
  EXPECT_EQ(trailer.reserved_text(), " R2 ");
  // Records are counted on from the base, so the first page is one past it and page p of the loop
  // is first + p.
  const std::int64_t first = trailer.page_base() + 1;
  // "position" gives each page its place in the whole book, so page 4, the first of the second
  // chapter, still gets 4. Page 2 has its own -2.5 and does not shift the others.
  const float numbers[] = {1, -2.5f, 3, 4};
  // An @pagechart without text empties the field for page 2 instead of leaving the header's value.
  const char* charts[] = {"Every page", "", "Every page", "Every page"};
  for (int p = 0; p < 4; ++p) {
    SCOPED_TRACE(p + 1);
    records::PageBuffer page = page_record(book, first + p);
    EXPECT_EQ(records::ConstPageRecord(page).number_field(), numbers[p]);
    std::string chart(charts[p]);
    // The field is 20 bytes, filled up with blanks, so the expected text is brought to that
    // length.
    chart.resize(20, ' ');
    EXPECT_EQ(bytes(page, 1178, 20), chart);
    // Page 2 names only the byte at offset 4. The byte at 5 keeps the header's 0B, so a page's
    // bytes are laid over the header's one by one.
    EXPECT_EQ(bytes(page, 4, 2), p == 1 ? "\x0C\x0B" : "\x0A\x0B");
    EXPECT_EQ(records::ConstPageRecord(page).data_version(), 2.0f);
  }
  records::DirectoryBuffer chapter{};
  records::BookFile(book).read_directory_record(trailer.chapter_base() + 1, chapter);
  EXPECT_EQ(std::string(records::ConstChapterRecord(chapter).tag12()), " CH         ");
  // The two bytes go to 150 and 151. Reading from 148 to 153 also shows that the blanks on either
  // side were left alone.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(chapter.data()) + 148, 6), "  AB  ");

  // The footnotes at their pages' records, every other record empty; the comment file there
  // although no page has a comment.
  EXPECT_TRUE(dir.exists("FLD.CMT"));
  const std::string fot = dir.read_file("FLD.FOT");
  ASSERT_EQ(fot.size(), 4 * records::footnote_record_size);
  // Copies out the record of page n, counted from 1. The size check above has to come first, as it
  // keeps the copy within the file for n from 1 to 4.
  auto note = [&](int n) {
    records::FootnoteBuffer buffer{};
    std::memcpy(buffer.data(), fot.data() + (n - 1) * records::footnote_record_size, buffer.size());
    return buffer;
  };
  EXPECT_EQ(records::ConstFootnoteRecord(note(2)).footnote_stamp(), 3.0f);
  EXPECT_EQ(records::trim_blanks(records::ConstFootnoteRecord(note(2)).footnote_line1()),
            "kept as typed");
  // The trimmed comparison above would pass without the indent, so the two leading blanks that
  // verbatim keeps are checked on their own.
  EXPECT_EQ(records::ConstFootnoteRecord(note(2)).footnote_line1().substr(0, 2), "  ");
  // A footnote given without a stamp gets 1, whereas the one on page 2 names 3 itself.
  EXPECT_EQ(records::ConstFootnoteRecord(note(4)).footnote_stamp(), 1.0f);
  EXPECT_EQ(records::trim_blanks(records::ConstFootnoteRecord(note(4)).footnote_line1()),
            "Two words");
  EXPECT_EQ(note(1), records::blank_footnote());
  EXPECT_EQ(note(3), records::blank_footnote());
}

TEST(RecordDirectives, RefuseWhatNoRecordHolds) {
  struct Case {
    const char* what;
    std::string header;  // before the first chapter
    std::string body;    // after "@chapter IN Intro"
    int line;
    const char* message;
  };
  const std::string book = "@book DATA.ERR\n@title Errors\n";  // lines 1-2
  const std::vector<Case> cases = {
      {"a number no single holds", "@pagenumber 1e39\n", "", 3, "@pagenumber takes"},
      {"a word for a number", "", "@pagenumber seven\ntext\n", 4, "@pagenumber takes"},
      {"two numbers for a page", "", "@pagenumber 1\n@pagenumber 2\ntext\n", 5,
       "is given twice for the same page"},
      {"the header's number twice", "@pagenumber 1\n@pagenumber 2\n", "", 4, "given twice"},
      {"bytes of the lines", "@pagebytes 98 00\n", "", 3,
       "are not one of the ranges 0 to 97 and 1178 to 1199"},
      {"bytes across a range's end", "", "@pagebytes 1199 00 00\ntext\n", 4,
       "are not one of the ranges"},
      {"half a byte", "@pagebytes 4 0\n", "", 3, "an offset and the bytes"},
      {"a chart field too long", "@pagechart 123456789012345678901\n", "", 3,
       "a chart field holds at most 20"},
      {"another data version first", "@pagebytes 0 00 00 80 3F\n", "", 3,
       "first page must keep data version 2"},
      {"a chapter tag after text", "", "text\n@chaptertag T\n", 5, "comes right after @chapter"},
      {"a chapter's page numbers", "", "@chapterbytes 8 01\ntext\n", 4,
       "not one of the ranges 12 to 77 and 82 to 199"},
      {"codes of other chapters", "@chaptercodes INXX\n", "", 3,
       "@chaptercodes must hold the codes of the chapters (IN)"},
      {"a reserved text too long", "@reserved ABCDE\n", "", 3, "holds at most 4"},
      {"a footnote of three lines", "", "@footnote\none\n\ntwo\n@end\ntext\n", 4,
       "a footnote holds 2"},
      {"a footnote's stamp", "", "@footnote soon\nx\n@end\ntext\n", 4, "the stamp"},
      {"two footnotes for a page", "", "@footnote\nx\n@end\n@footnote\ny\n@end\ntext\n", 7,
       "two @footnote blocks for the same page"},
      {"a footnote before the chapters", "@footnote\nx\n@end\n", "", 3,
       "before the first @chapter"},
      {"an unclosed footnote", "", "@footnote\nx\n", 4, "@footnote is not closed with @end"},
      {"a verbatim comment line too long", "",
       "@comment verbatim\n" + std::string(61, 'x') + "\n@end\ntext\n", 5, "61 columns long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    bookc::CompileResult result = compile(dir, book + c.header + "@chapter IN Intro\n" + c.body);
    EXPECT_FALSE(result.ok);
    ASSERT_FALSE(result.errors.empty());
    // The expected place has to stand at the very start of the message, which rfind with position
    // 0 tests without searching further.
    EXPECT_EQ(result.errors[0].rfind(
                  (dir / "book.src").string() + ":" + std::to_string(c.line) + ": ", 0),
              0u)
        << result.errors[0];
    EXPECT_NE(result.errors[0].find(c.message), std::string::npos) << result.errors[0];
  }
}

}  // namespace record_directives_test
