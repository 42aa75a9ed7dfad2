#pragma once
// A book file read back as the reader reads it, through the record layer: the trailer's names,
// the chapter list with its titles, and every page's 18 lines as stored (60 bytes each), so the
// tests of bookc can compare books and look at their text without a reader of their own.
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct BookPages {
  std::string file_name, title, title_line;
  std::vector<std::string> labels, titles;                   // in the chapter list's order
  std::vector<std::vector<std::vector<std::string>>> pages;  // [chapter][page][line from 0]
  bool operator==(const BookPages&) const = default;
};

BookPages read_book_pages(const std::filesystem::path& path);

}  // namespace testing_support
