// bookc --source: the source of a book file, compiled again, gives the book's chapters, codes,
// titles, title line and every page's lines back; flags come back as their link forms.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "book_to_source.hpp"
#include "compiler.hpp"
#include "support/book_builder.hpp"
#include "support/book_pages.hpp"
#include "support/temp_dir.hpp"

namespace source_test {

namespace {

using testing_support::BookSpec;
using testing_support::read_book_pages;
using testing_support::TempDir;

// The book's source, compiled in a directory of its own; gives the source.
std::string round_trip(const std::filesystem::path& book, const TempDir& work) {
  // The lists of errors are joined into one string so that a failure shows them all at once.
  bookc::BookToSource made = bookc::book_to_source(book);
  std::string errors;
  for (const std::string& e : made.errors) errors += e + "\n";
  // The ASSERT macros return without a value and so cannot stand in a function that gives back a
  // string. A failed check here is recorded and the steps after it still run.
  EXPECT_TRUE(made.ok) << errors;
  work.write_file("again.book", made.source);
  bookc::CompileOptions options;
  options.source = work / "again.book";
  // The new book is written beside its source. The work directory must not be the one that holds
  // the book: a book of the same name would take its place there, and the comparison below would
  // read one file twice.
  options.output_dir = work.path();
  bookc::CompileResult compiled = bookc::compile_book(options);
  errors.clear();
  for (const std::string& e : compiled.errors) errors += e + "\n";
  EXPECT_TRUE(compiled.ok) << errors << made.source;
  // Compares what the page reader finds in the two books, not their bytes. The source is printed
  // on failure, since that is where a wrong form can be seen.
  EXPECT_EQ(read_book_pages(book), read_book_pages(work / compiled.book_file)) << made.source;
  return made.source;
}

}  // namespace

TEST(BookSource, TheDemoLibrary) {
  // One directory takes all the compiled samples, while each round trip gets a fresh one inside
  // the loop, so no sample's second compilation meets files of another.
  TempDir library;
  for (const auto& entry : std::filesystem::directory_iterator(READER_SOURCE_DIR "/samples")) {
    // Other files in the samples directory are passed over, as only a .book file is a source to
    // compile.
    if (entry.path().extension() != ".book") continue;
    bookc::CompileOptions options;
    options.source = entry.path();
    options.output_dir = library.path();
    bookc::CompileResult compiled = bookc::compile_book(options);
    ASSERT_TRUE(compiled.ok) << entry.path();
    // Names the book in failures that are reported from inside round_trip, which would otherwise
    // not tell which sample was at work.
    SCOPED_TRACE(compiled.book_file);
    TempDir work;
    round_trip(library / compiled.book_file, work);
  }
}

// Every flag and every byte a page can hold, pages the filling gives back and pages it would
// change, empty chapters, tags, and codes stored with AP among them.
TEST(BookSource, EveryFlagAndByte) {
  TempDir dir;
  BookSpec book;
  book.file_name = "READFLAG.EXE";
  book.title = "Flags and {braces}";
  book.title_line = "ZEB(c) Flags \x82t\x82             0626";
  book.codes = "INAP-C";
  std::string every_byte;
  // Gives 255 bytes, the blank left out, so from "!" on a byte stands one place before its value.
  // The page below cuts them into lines of 60, and the last cut, from place 240, holds the 15
  // bytes 241 to 255.
  for (int b = 0; b < 256; ++b)
    if (b != ' ') every_byte.push_back(static_cast<char>(b));
  // Some literals are split right after a hex escape because the escape takes in all the hex
  // digits that follow: "\x04F" would be the one byte 0x4F, not byte 4 and an F. The split is
  // needed before letters A to F and before digits.
  book.chapters = {
      {"Introduction",
       3,
       {{"See \x15Glossary] and \x15"
         "Bird Song],",
         "figure \x04"
         "FMAP], program \x04PCALC], chart \x04Vsales chart],",
         "number \x03"
         "12] and \x03"
         "012], a note\x01.",
         "", "{braces} and a }", "@end", "@# not a remark", "@@ twice"},
        {every_byte.substr(0, 60), every_byte.substr(60, 60), every_byte.substr(120, 60),
         every_byte.substr(180, 60), every_byte.substr(240)},
        {"\x15no end", "\x15 blank]", "\x03x]",
         "\x03"
         "0]",
         "\x04Xname]",
         "\x04"
         "F]",
         "\x15"
         "a}b]"}},
       "T1"},
      {"Empty", 0, {}, ""},
      {"Contents", 1, {{"IN  Introduction", "01  First"}}, ""},
      {"First",
       4,
       {{"A paragraph that the filling of the compiler gives back as it is:",
         "its words run to sixty columns, one blank between them."},
        {"", "a page that begins with a blank line"},
        {"two blank lines", "", "", "between"},
        {}},
       ""},
      {"Second", 0, {}, ""},
      {"Appendix", 1, {{"   indented", "          more"}}, ""},
  };
  // Each page carries a tag of its own.
  testing_support::write_book(dir.path(), book);
  // The second book gets the same file name as the first, so it needs a directory of its own.
  TempDir work;
  std::string source = round_trip(dir / "READFLAG.EXE", work);
  // A flag with a proper name and its closing bracket comes back as a link form, with the zero of
  // 012 kept. One without an end comes back as its code: 0x15 is 21, so "{&21}no end". An opening
  // brace or an @ at the start of a line is doubled, so that it is read as text and not as a form
  // or a command.
  for (const char* form : {"{>Glossary}", "{>Bird Song}", "{F:MAP}", "{P:CALC}", "{V:sales chart}",
                           "{#12}", "{#012}", "{!}", "{{braces}", "@@end", "@@# not", "@@@ twice",
                           "{&0}", "{&10}", "{&13}", "{&21}no end", "@empty", "@tag P1"})
    EXPECT_NE(source.find(form), std::string::npos) << form;
  // Paragraphs where the filling gives the lines back, verbatim where it would not.
  EXPECT_NE(source.find("@tag P1\nA paragraph that"), std::string::npos);
  // The @end here closes the verbatim block, which is why a page line that reads "@end" has to be
  // written "@@end".
  EXPECT_NE(source.find("@verbatim\ntwo blank lines\n\n\nbetween\n@end"), std::string::npos);
}

// Chapter 100 is the first whose number takes three digits, and both the number and the title have
// to come through whole.
TEST(BookSource, AHundredChapters) {
  TempDir dir;
  testing_support::write_book(dir.path(),
                              BookSpec::simple("DATA.HUN", "Hundred", std::vector<int>(100, 2)));
  TempDir work;
  std::string source = round_trip(dir / "DATA.HUN", work);
  EXPECT_NE(source.find("@chapter 100 Chapter 100"), std::string::npos);
}

// The two forms the round trip brought into the source format, used wrongly.
TEST(BookSource, CharacterCodesAndEmptyChaptersInASource) {
  struct Case {
    // The lines that follow @book and @title in the source of the case.
    const char* body;
    // A part of the message expected, so the message may say more around it, such as the place of
    // the error.
    const char* error;
  };
  // 256 is the first number past the range of a byte. The three @empty cases break its rule from
  // both sides: text before it, then text or a tag after it.
  const Case cases[] = {
      {"@chapter 1 One\n{&256}\n", "a character code is a number from 0 to 255"},
      {"@chapter 1 One\n{&x}\n", "a character code is a number from 0 to 255"},
      {"@chapter 1 One\nText.\n@empty\n", "@empty comes right after @chapter"},
      {"@chapter 1 One\n@empty\nText.\n", "text in a chapter given @empty"},
      {"@chapter 1 One\n@empty\n@tag T\n", "@tag in a chapter without pages"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    TempDir dir;
    // The two heading lines are the same for all cases, so the body is what makes them differ.
    dir.write_file("book.src", std::string("@book DATA.ERR\n@title Errors\n") + c.body);
    bookc::CompileOptions options;
    options.source = dir / "book.src";
    options.output_dir = dir.path();
    bookc::CompileResult result = bookc::compile_book(options);
    EXPECT_FALSE(result.ok);
    // Stops here when the list is empty, since front() on an empty vector is undefined.
    ASSERT_FALSE(result.errors.empty());
    // Only the first error is compared; others that follow from it do not matter to the test.
    EXPECT_NE(result.errors.front().find(c.error), std::string::npos) << result.errors.front();
  }
}

TEST(BookSource, WhatIsNoBookGivesNoSource) {
  TempDir dir;
  // The name has the DATA.xxx form of a book, so it is the content, 600 times the same letter,
  // that has to be refused.
  dir.write_file("DATA.XYZ", std::string(600, 'x'));
  bookc::BookToSource made = bookc::book_to_source(dir / "DATA.XYZ");
  EXPECT_FALSE(made.ok);
  ASSERT_EQ(made.errors.size(), 1u);
  EXPECT_NE(made.errors[0].find("not a book"), std::string::npos);
}

}  // namespace source_test
