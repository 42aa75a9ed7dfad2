/*
 * Finds the book files of a directory: book_file_names narrows one pattern's matches to book file
 * names, and the other two functions run it over the patterns in order.
 */
#include "scan/book_discovery.hpp"

#include <algorithm>

#include "records/book_records.hpp"
#include "text/strings.hpp"

namespace scan {

std::vector<std::string> book_file_names(os::Directory& directory, const char* pattern) {
  std::vector<std::string> names = directory.list_matching(pattern);
  std::erase_if(names, [](const std::string& name) { return !records::is_book_file_name(name); });
  return names;
}

bool any_book_file(os::Directory& directory) {
  return std::ranges::any_of(book_patterns, [&](const char* pattern) {
    return !book_file_names(directory, pattern).empty();
  });
}

std::vector<std::string> book_candidates(os::Directory& directory) {
  std::vector<std::string> names;
  // Upper-casing serves the comparison only; the name goes into the list as spelled on disk.
  for (const char* pattern : book_patterns)
    for (std::string& name : book_file_names(directory, pattern))
      if (text::ascii_upper(name) != "READER.EXE") names.push_back(std::move(name));
  return names;
}

}  // namespace scan
