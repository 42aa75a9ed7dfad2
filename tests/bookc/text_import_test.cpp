// bookc --import text: plain text files made into a book, read back through the reader's book
// file reader.
#include "import/text_import.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "book_to_source.hpp"
#include "compiler.hpp"
#include "support/book_pages.hpp"
#include "support/temp_dir.hpp"
#include "text/strings.hpp"

namespace text_import_test {

namespace {

using testing_support::TempDir;

struct Chapter {
  std::string label;
  std::string title;
  std::string text;  // the lines of its pages, one "\n" after each, empty page ends left out
};

// Runs the pages of a chapter together into one text. The places where pages end are lost, so a
// test built on this checks the lines and their order, not how they are divided into pages.
std::vector<Chapter> read_chapters(const std::filesystem::path& path) {
  const testing_support::BookPages book = testing_support::read_book_pages(path);
  std::vector<Chapter> out;
  for (std::size_t c = 0; c < book.pages.size(); ++c) {
    // The reference is good only until the next emplace_back, which may move the chapters; it is
    // not used beyond its own turn of the loop.
    Chapter& chapter = out.emplace_back();
    chapter.label = book.labels[c];
    chapter.title = book.titles[c];
    for (const auto& page : book.pages[c]) {
      std::vector<std::string> lines;
      // Blanks at the end of a line are cut, so that the expected texts need none and a line of
      // blanks counts as empty below.
      for (const std::string& line : page) lines.push_back(text::rtrim(line));
      while (!lines.empty() && lines.back().empty()) lines.pop_back();
      for (const std::string& line : lines) chapter.text += line + "\n";
    }
  }
  return out;
}

std::string errors_of(const bookc::CompileResult& result) {
  std::string out;
  for (const std::string& e : result.errors) out += e + "\n";
  return out;
}

// Imports the named files of the directory into its "out" directory. A name is passed on whether
// or not the file exists, which lets a test ask for a missing one.
bookc::CompileResult import(const TempDir& dir, const std::vector<std::string>& names,
                            const std::string& book = "DATA.TXT",
                            const std::string& title = "Plain Texts") {
  bookc::TextImport import;
  for (const std::string& name : names) import.files.push_back(dir / name);
  import.book = book;
  import.title = title;
  bookc::CompileOptions options;
  options.output_dir = dir / "out";
  // Made before the import so that it is there even when the import fails: is_empty throws on a
  // path that does not exist.
  std::filesystem::create_directories(options.output_dir);
  return bookc::import_text(import, options);
}

// Its word "sixty" ends at column 53 and "columns" would end at 61, so the line has to be broken
// between the two.
const std::string kLong =
    "    a kept line of a table, far longer than the sixty columns that a line of the book holds";

// The first text opens with a UTF-8 byte order mark and a blank line, neither of which may become
// its title. Lines end in CR LF, form feeds part the chapters, and the last form feed has only
// blank lines after it, which must not give a chapter more.
void write_texts(const TempDir& dir) {
  dir.write_file("notes.txt",
                 "\xEF\xBB\xBF\r\n"
                 "Notes on Things\r\n"
                 "\r\n"
                 "A paragraph of words that runs over more than sixty columns, so\r\n"
                 "that it is filled again.\r\n"
                 "\r\n"
                 "  An indented first line, then\r\n"
                 "the rest of its paragraph.\r\n"
                 "\r\n"
                 "    a kept line\r\n" +
                     kLong +
                     "\r\n"
                     "- an item of a list whose words run on over the end of the line\r\n"
                     "  and a line more\r\n"
                     "\f\r\n"
                     "Second Part\r\n"
                     "\r\n"
                     "Text {braces}, \xCE\xA9mega, caf\xC3\xA9.\r\n"
                     "@at the start of a line\r\n"
                     "\f\r\n\r\n");
  dir.write_file("empty.txt", "\n\n");
}

TEST(TextImport, AChapterForEachFileOrPartWithItsParagraphsFilledAndIndentedLinesKept) {
  TempDir dir;
  write_texts(dir);
  bookc::CompileResult result = import(dir, {"notes.txt", "empty.txt"});
  ASSERT_TRUE(result.ok) << errors_of(result);
  std::vector<Chapter> chapters = read_chapters(dir / "out/DATA.TXT");
  // Two parts of notes.txt and one empty file. The check has to stop the test, as the chapters are
  // reached by index below.
  ASSERT_EQ(chapters.size(), 3u);
  EXPECT_EQ(chapters[0].label, "01");
  EXPECT_EQ(chapters[0].title, "Notes on Things");
  // The first filled line ends exactly at column 60, so "so" goes to the next. The indent of two
  // blanks starts a paragraph that is filled, while the lines with four are kept. The long one is
  // broken with the byte 0xAF at its end and goes on under the same indent, and the list item goes
  // on two columns in.
  EXPECT_EQ(chapters[0].text,
            "Notes on Things\n"
            "\n"
            "A paragraph of words that runs over more than sixty columns,\n"
            "so that it is filled again.\n"
            "\n"
            "  An indented first line, then the rest of its paragraph.\n"
            "\n"
            "    a kept line\n"
            "    a kept line of a table, far longer than the sixty \xAF\n"
            "    columns that a line of the book holds\n"
            "- an item of a list whose words run on over the end of the\n"
            "  line and a line more\n");
  // A part between form feeds; a character outside code page 850 is "?".
  EXPECT_EQ(chapters[1].title, "Second Part");
  // The é, two bytes in the UTF-8 file, is the one byte 0x82 in the book. The braces stay plain
  // text, and the line that starts with @ is filled into its paragraph like other words.
  EXPECT_EQ(chapters[1].text,
            "Second Part\n"
            "\n"
            "Text {braces}, ?mega, caf\x82. @at the start of a line\n");
  // A file without text: a chapter named for the file, with its one blank page.
  EXPECT_EQ(chapters[2].title, "empty.txt");
  // read_chapters drops blank lines at the end of a page, so a blank page reads as an empty text.
  EXPECT_EQ(chapters[2].text, "");
}

TEST(TextImport, TheSourceOfAnImportedBookCompilesBackToIt) {
  TempDir dir;
  write_texts(dir);
  ASSERT_TRUE(import(dir, {"notes.txt", "empty.txt"}).ok);
  bookc::BookToSource made = bookc::book_to_source(dir / "out/DATA.TXT");
  ASSERT_TRUE(made.ok) << (made.errors.empty() ? "" : made.errors.front());
  dir.write_file("again.book", made.source);
  bookc::CompileOptions options;
  options.source = dir / "again.book";
  std::filesystem::create_directories(dir / "again");
  // A directory apart from "out", because the second book has the same name and would replace the
  // one it is compared with.
  options.output_dir = dir / "again";
  bookc::CompileResult again = bookc::compile_book(options);
  ASSERT_TRUE(again.ok) << errors_of(again);
  // The whole files are compared byte for byte, which is stricter than comparing titles and page
  // lines.
  EXPECT_EQ(dir.read_file("again/DATA.TXT"), dir.read_file("out/DATA.TXT"));
}

TEST(TextImport, ProblemsAreReportedAndNothingIsWritten) {
  // Each case has one thing wrong. In the first, notes.txt can be read and only the second file is
  // missing, so a book made of the good file alone would be noticed.
  const struct {
    std::vector<std::string> files;
    std::string book;
    std::string title;
    std::string expected;
  } cases[] = {
      {{"notes.txt", "missing.txt"}, "DATA.TXT", "Texts", "missing.txt: cannot be read"},
      {{"notes.txt"}, "TEXT.TXT", "Texts", "--book: \"TEXT.TXT\" is not DATA.xxx or READxxxx.EXE"},
      {{"notes.txt"}, "DATA.TXT", std::string(47, 't'), "--title: the title is 47 characters long"},
  };
  for (const auto& c : cases) {
    // A new directory for each case, so that nothing from an earlier one can be found in "out".
    TempDir dir;
    write_texts(dir);
    bookc::CompileResult result = import(dir, c.files, c.book, c.title);
    EXPECT_FALSE(result.ok) << c.expected;
    EXPECT_NE(errors_of(result).find(c.expected), std::string::npos) << errors_of(result);
    EXPECT_TRUE(std::filesystem::is_empty(dir / "out")) << c.expected;
  }
}

}  // namespace

}  // namespace text_import_test
