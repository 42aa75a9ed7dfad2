// bookc --import dictd: a dictd dictionary made into a book, read back through the reader's own
// readers of books and hyperflag files.
#include "import/dictd_import.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "book_to_source.hpp"
#include "compiler.hpp"
#include "import/dictd_index.hpp"
#include "records/location_record.hpp"
#include "support/book_pages.hpp"
#include "support/dictd_fixture.hpp"
#include "support/temp_dir.hpp"
#include "text/strings.hpp"

namespace dictd_import_test {

namespace {

using testing_support::dictd_number;
using testing_support::DictdFixture;
using testing_support::TempDir;

// A book as the reader reads it: the chapter list, and each chapter's title and page lines.
struct Book {
  std::string title;
  std::vector<std::string> labels;
  std::vector<std::string> titles;
  std::vector<std::vector<std::vector<std::string>>> pages;  // [chapter][page][line]

  const std::string& line(int chapter, int page, int line) const {
    return pages.at(static_cast<std::size_t>(chapter))
        .at(static_cast<std::size_t>(page))
        .at(static_cast<std::size_t>(line - 1));
  }
  // Every line of a chapter, page after page, empty ones at page ends left out.
  std::vector<std::string> text_of(const std::string& label) const {
    std::size_t c =
        static_cast<std::size_t>(std::find(labels.begin(), labels.end(), label) - labels.begin());
    std::vector<std::string> text;
    if (c == labels.size()) return text;
    for (const auto& page : pages[c]) {
      std::size_t used = page.size();
      while (used > 0 && page[used - 1].empty()) --used;
      text.insert(text.end(), page.begin(), page.begin() + static_cast<long>(used));
    }
    return text;
  }
};

// The book with its lines' trailing blanks left out.
Book read_book(const std::filesystem::path& path) {
  testing_support::BookPages read = testing_support::read_book_pages(path);
  Book book{read.title, read.labels, read.titles, std::move(read.pages)};
  for (auto& chapter : book.pages)
    for (auto& page : chapter)
      for (std::string& line : page) line = text::rtrim(line);
  return book;
}

struct Place {
  int chapter = 0;  // chapter list position from 0
  int page = 0;     // within the chapter, from 0
  int line = 0;     // 1 to 18
};

// The hyperflags of BASE.HRK by name, as the reader looks them up.
std::map<std::string, Place> read_targets(const std::filesystem::path& path) {
  std::map<std::string, Place> targets;
  for (const records::LocationBuffer& buffer : records::read_location_file(path)) {
    records::ConstLocationRecord record(buffer);
    targets[std::string(record.name())] = {static_cast<int>(record.chapter_index()),
                                           static_cast<int>(record.page_index()),
                                           static_cast<int>(record.line_marker())};
  }
  return targets;
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool has_line(const std::vector<std::string>& lines, std::string_view wanted) {
  return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

// A small dictionary of every kind of entry, its index written as dictfmt writes it (headwords
// in small letters) but in no particular order.
DictdFixture fruit_dictionary() {
  DictdFixture d;
  d.add({"00-database-utf8"}, "00-database-utf8\n");
  d.add({"00-database-short"}, "00-database-short\n     A Test Dictionary of Fruit and Words\n");
  d.add({"00-database-info"}, "00-database-info\n   Made for the tests of the importer.\n");
  d.add({"00-database-url"}, "http://example.org/fruit\n");
  d.add({"apple"},
        "Apple\n\n"
        "   A round fruit; see {banana} and {Cherry\n   tree}. Braces {like these} stay, and so\n"
        "   does {code {x}}.\n\n"
        "      int main() { return 0; }\n\n"
        "   (2024-01-01)\n\n"
        // A paragraph further out than most (a web address at the left edge) does not move the
        // margin of the others.
        "[http://example.org/apple]\n");
  d.add({"zebra"}, [] {
    std::string text = "zebra\n";
    for (int i = 1; i <= 40; ++i)
      text += "   Line " + std::to_string(i) +
              " of the zebra entry, which runs on for more than a page.\n";
    return text + "\n   The end of the zebra entry.\n";
  }());
  // A line further out than the definition's paragraphs begin is at its margin.
  d.add({"banana"}, "banana\n   A long yellow fruit,\n  caf\xC3\xA9 au lait.\n");
  d.add({"cherry tree"},
        "cherry tree\n   A tree; its fruit is the cherry. See {apple} and {zebra}.\n");
  d.add({"colour", "color"}, "colour\ncolor\n\n   What one sees; also {banana}.\n");
  d.add({"ada"}, "Ada\n   A programming language.\n");
  d.add({"ada"}, "ADA\n   The American Dental Association.\n");
  d.add({"1984"}, "1984\n   A year and a novel; see {1984}.\n");
  d.add({"%"}, "%\n   The per cent sign.\n");
  d.add({"x]y"}, "x]y\n   A name with a bracket, no target; see {x]y}.\n");
  d.add({std::string(70, 'q')}, "A headword longer than a target name.\n");
  return d;
}

bookc::CompileResult import(const TempDir& dir, const std::string& name,
                            const std::string& out = "out") {
  bookc::DictdImport files;
  std::string problem;
  EXPECT_TRUE(bookc::find_dictd_files({(dir / name).string()}, files, problem)) << problem;
  bookc::CompileOptions options;
  options.output_dir = dir / out;
  std::filesystem::create_directories(options.output_dir);
  return bookc::import_dictd(files, options);
}

std::string errors_of(const bookc::CompileResult& result) {
  std::string out;
  for (const std::string& e : result.errors) out += e + "\n";
  return out;
}

TEST(DictdIndex, ReadsDictdsBase64Digits) {
  const struct {
    const char* digits;
    std::optional<std::uint64_t> value;
  } cases[] = {
      {"A", 0},
      {"B", 1},
      {"/", 63},
      {"BA", 64},
      {"D7Ag", 3 * 64 * 64 * 64 + 59 * 64 * 64 + 0 * 64 + 32},
      {"+/", 62 * 64 + 63},
      {"", std::nullopt},
      {"A!", std::nullopt},
      {"B=", std::nullopt},
      {"BAAAAAAAAAA", std::nullopt},  // 11 digits
  };
  for (const auto& c : cases) EXPECT_EQ(bookc::base64_number(c.digits), c.value) << c.digits;
  EXPECT_EQ(bookc::base64_number(dictd_number(5578809)), 5578809u);
}

TEST(DictdImport, MakesABookWithAChapterForEachLetterAndATargetForEachHeadword) {
  TempDir dir;
  fruit_dictionary().write((dir / "fruit").string(), false);
  bookc::CompileResult result = import(dir, "fruit");
  ASSERT_TRUE(result.ok) << errors_of(result);
  EXPECT_EQ(result.book_file, "DATA.FRU");
  Book book = read_book(dir / "out/DATA.FRU");

  EXPECT_EQ(book.title, "A Test Dictionary of Fruit and Words");
  EXPECT_EQ(book.labels,
            (std::vector<std::string>{"IN", "Aa", "Bb", "Cc", "Qq", "Xx", "Zz", "##"}));
  EXPECT_EQ(book.titles.front(), "About this dictionary");
  EXPECT_EQ(book.titles[1], "A");
  EXPECT_EQ(book.titles.back(), "Other headwords");

  // The information chapter: the 00-database-* entries that say something, but the title.
  const std::vector<std::string> information = book.text_of("IN");
  EXPECT_TRUE(has_line(information, "  Made for the tests of the importer."))
      << joined(information);
  EXPECT_TRUE(has_line(information, "  http://example.org/fruit")) << joined(information);
  EXPECT_EQ(joined(information).find("Test Dictionary"), std::string::npos) << joined(information);
  EXPECT_EQ(joined(information).find("utf8"), std::string::npos) << joined(information);

  // Paragraphs filled two columns in, cross-references to headwords named links (blanks
  // collapsed; a line holds one, so the second begins the next line), other braces as they
  // were, lines indented deeper than the rest kept.
  const std::vector<std::string> a = book.text_of("Aa");
  const std::vector<std::string> apple(std::find(a.begin(), a.end(), "Apple"), a.end());
  ASSERT_FALSE(apple.empty()) << joined(a);
  EXPECT_EQ(joined(apple).substr(0, joined(apple).find("(2024")),
            "Apple\n"
            "\n"
            "  A round fruit; see \x15"
            "banana] and\n"
            "  \x15"
            "Cherry tree]. Braces {like these} stay, and so does {code\n"
            "  {x}}.\n"
            "\n"
            "     int main() { return 0; }\n"
            "\n"
            "  ");
  const std::vector<std::string> b = book.text_of("Bb");
  EXPECT_TRUE(has_line(b, "  A long yellow fruit, caf\x82 au lait.")) << joined(b);

  // An entry of two headwords is written once, under the first; the other links to it.
  const std::vector<std::string> c = book.text_of("Cc");
  EXPECT_TRUE(has_line(c,
                       "colour, see \x15"
                       "color]"))
      << joined(c);
  EXPECT_EQ(std::count(c.begin(), c.end(),
                       "  What one sees; also \x15"
                       "banana]."),
            1)
      << joined(c);

  // An entry longer than a page runs on over the next pages, nothing left out.
  const std::vector<std::string> z = book.text_of("Zz");
  EXPECT_GT(book.pages[6].size(), 1u);
  EXPECT_TRUE(has_line(z, "  The end of the zebra entry.")) << joined(z);

  // Every headword that can be a target is one, at its entry's first line; names that differ
  // only in case are one target, at the first of their entries.
  std::map<std::string, Place> targets = read_targets(dir / "out/FRU.HRK");
  std::set<std::string> names;
  for (const auto& [name, place] : targets) names.insert(name);
  EXPECT_EQ(names,
            (std::set<std::string>{"00-DATABASE-INFO", "00-DATABASE-URL", "APPLE", "BANANA",
                                   "CHERRY TREE", "COLOR", "COLOUR", "ADA", "ZEBRA", "1984", "%"}));
  const std::map<std::string, std::string> first_line = {{"APPLE", "Apple"},
                                                         {"BANANA", "banana"},
                                                         {"CHERRY TREE", "cherry tree"},
                                                         {"COLOR", "colour"},
                                                         {"COLOUR", "colour"},
                                                         {"ADA", "Ada"},
                                                         {"ZEBRA", "zebra"},
                                                         {"1984", "1984"},
                                                         {"%", "%"},
                                                         {"00-DATABASE-INFO", "00-database-info"},
                                                         {"00-DATABASE-URL", "00-database-url"}};
  for (const auto& [name, line] : first_line) {
    const Place& p = targets[name];
    EXPECT_EQ(book.line(p.chapter, p.page, p.line), line) << name;
  }
  const Place& ada = targets["ADA"];
  EXPECT_EQ(book.line(ada.chapter, ada.page, ada.line + 3), "ADA");

  // Each line holds at most one named link, and every link names a target.
  for (const auto& chapter : book.pages)
    for (const auto& page : chapter)
      for (const std::string& line : page) {
        EXPECT_LE(std::count(line.begin(), line.end(), '\x15'), 1) << line;
        std::size_t flag = line.find('\x15');
        if (flag == std::string::npos) continue;
        std::string name = upper(line.substr(flag + 1, line.find(']', flag) - flag - 1));
        EXPECT_EQ(targets.count(name), 1u) << line;
      }
  // A cross-reference to a name that cannot be a target stays as text.
  const std::vector<std::string> x = book.text_of("Xx");
  EXPECT_TRUE(has_line(x, "  A name with a bracket, no target; see {x]y}.")) << joined(x);
}

TEST(DictdImport, DictzipDataGivesTheSameBookAsPlainData) {
  TempDir dir;
  DictdFixture d = fruit_dictionary();
  d.write((dir / "plain").string(), false);
  d.write((dir / "packed").string(), true);
  bookc::CompileResult plain = import(dir, "plain", "a");
  bookc::CompileResult packed = import(dir, "packed", "b");
  ASSERT_TRUE(plain.ok) << errors_of(plain);
  ASSERT_TRUE(packed.ok) << errors_of(packed);
  // The same book but for its name, and the same targets.
  EXPECT_EQ(read_book(dir / "a/DATA.PLA").pages, read_book(dir / "b/DATA.PAC").pages);
  EXPECT_EQ(read_targets(dir / "a/PLA.HRK").size(), read_targets(dir / "b/PAC.HRK").size());
}

TEST(DictdImport, TheSourceOfAnImportedBookCompilesBackToIt) {
  TempDir dir;
  fruit_dictionary().write((dir / "fruit").string(), true);
  ASSERT_TRUE(import(dir, "fruit").ok);
  bookc::BookToSource made = bookc::book_to_source(dir / "out/DATA.FRU");
  ASSERT_TRUE(made.ok) << (made.errors.empty() ? "" : made.errors.front());
  dir.write_file("again.book", made.source);
  bookc::CompileOptions options;
  options.source = dir / "again.book";
  std::filesystem::create_directories(dir / "again");
  options.output_dir = dir / "again";
  bookc::CompileResult again = bookc::compile_book(options);
  ASSERT_TRUE(again.ok) << errors_of(again);
  EXPECT_EQ(dir.read_file("again/DATA.FRU"), dir.read_file("out/DATA.FRU"));
  // Every headword's target too, "1984" (a name that reads as a number) among them.
  EXPECT_EQ(dir.read_file("again/FRU.HRK"), dir.read_file("out/FRU.HRK"));
}

TEST(DictdImport, ErrorsNameTheFileAndLineAndNothingIsWritten) {
  const struct {
    const char* what;
    std::string index_line;  // added to the fixture's index, at its line 17
    bool compressed;
    std::size_t cut;  // bytes cut off the end of the data file
    std::string expected;
  } cases[] = {
      {"a line without tabs", "broken line", false, 0,
       "fruit.index:17: damaged index line: not HEADWORD, OFFSET and LENGTH separated by tabs"},
      {"an offset of other digits", "late\tA!\tB", false, 0,
       "fruit.index:17: damaged index line: the offset \"A!\" is not a number in base-64 digits"},
      {"an entry past the end", "late\t" + dictd_number(5000) + "\tBA", false, 0,
       "fruit.index:17: the entry \"late\" (bytes 5000 to 5064) runs past the end of fruit.dict ("},
      {"a truncated .dz", "", true, 200, "fruit.dict.dz: the compressed data stops after"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    DictdFixture d = fruit_dictionary();
    if (!c.index_line.empty()) d.add_index_line(c.index_line);
    d.write((dir / "fruit").string(), c.compressed);
    if (c.cut > 0) {
      const std::filesystem::path data = dir / "fruit.dict.dz";
      std::filesystem::resize_file(data, std::filesystem::file_size(data) - c.cut);
    }
    bookc::CompileResult result = import(dir, "fruit");
    EXPECT_FALSE(result.ok) << c.what;
    EXPECT_NE(errors_of(result).find((dir / c.expected).string()), std::string::npos)
        << c.what << ":\n"
        << errors_of(result);
    EXPECT_TRUE(std::filesystem::is_empty(dir / "out")) << c.what;
  }
}

}  // namespace

}  // namespace dictd_import_test
