#pragma once
// Small books for tests, written into a test's temporary directory:
//
//   testing_support::write_book(dir.path(), BookSpec::simple("DATA.ABC", "Title", {3, 2}));
//
// gives DATA.ABC with two chapters of 3 and 2 pages whose lines read
// "Chapter 2 page 1 line 7" and so on, so a test can tell what is on the screen.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "records/book_writer.hpp"

namespace testing_support {

struct ChapterSpec {
  std::string title;
  int pages = 1;  // pages with generated lines (at least as many as page_lines holds)
  // Explicit lines (code page 850 bytes) for the first pages; a page given fewer than 18
  // lines is blank below them. Pages beyond these get generated lines.
  std::vector<std::vector<std::string>> page_lines;
  std::string tag12;
};

struct BookSpec {
  std::string file_name = "DATA.ABC";
  std::string title = "Test Book";
  std::string title_line = "ZEB(c) Test 1226";
  std::string codes;  // two-character codes, coded chapters first in `chapters`
  std::vector<ChapterSpec> chapters;
  float data_version = 2;
  std::optional<std::string> trailer_name;  // the trailer's file name when it should differ
  std::string exe_prefix;                   // leading bytes of a READ*.EXE book

  // Chapters "Chapter 1", "Chapter 2", ... with the given page counts and generated lines.
  static BookSpec simple(std::string file_name, std::string title, std::vector<int> page_counts);
};

// The generated text of line `line` of page `page` of chapter `chapter` (all from 1).
std::string generated_line(int chapter, int page, int line);

// Writes the book into dir under recipe.file_name; gives its layout.
records::BookLayout write_book(const std::filesystem::path& dir, const BookSpec& recipe);

// A book of one chapter of three generated pages made into a sparse file of `length` bytes
// (rounded down to whole page records; the trailer moved to its end) whose single chapter claims `pages` pages and whose trailer
// claims `chapters` chapters and `pages` pages in all: what a damaged or hostile file can
// claim while holding a few kilobytes of data.
void write_sparse_book(const std::filesystem::path& dir, const std::string& file_name,
                       std::uint64_t length, std::int32_t pages, std::int32_t chapters = 1);

// The page record number of page `page` of chapter `chapter` (both from 1) of a book written
// from recipe with that layout: where its comment record goes, for example.
std::int32_t page_record_of(const BookSpec& recipe, const records::BookLayout& layout,
                            int chapter, int page);

}  // namespace testing_support
