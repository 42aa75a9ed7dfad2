#pragma once
// The books a batch command reads: the directory's books in discovery order, narrowed to those
// named by --book (case-blind; a name given twice counts once), each opened and laid out as the
// chapter list and the scan see it. What cannot be read is reported and passed over.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "os/directory.hpp"
#include "scan/page_blocks.hpp"

namespace batch {

// Error messages on stderr, one line each: "reader: FILE: reason".
class Messages {
 public:
  explicit Messages(std::ostream& err) : err_(err) {}
  void error(const std::string& file, const std::string& reason);
  void error(const std::string& reason);
  bool any() const { return any_; }

 private:
  std::ostream& err_;
  bool any_ = false;
};

struct Book {
  std::string file;  // as spelled on disk
  std::filesystem::path path;
  std::string title;  // code page 850, trimmed
  std::vector<std::string> chapter_labels;  // the chapter list's entries, chapter 1 first
  std::vector<scan::ChapterPages> chapters;  // as the scan goes through them

  std::int64_t pages() const;
};

// The file names (as on disk) of the books to read. Without names, every file discovery takes;
// the files it refuses are passed over silently, but one that cannot be read is an error. A name
// that is no file of the directory, or a file discovery refuses, is an error.
std::vector<std::string> select_books(os::Directory& directory,
                                      const std::vector<std::string>& named, Messages& messages);

// Opens the book and reads its chapter records; false (reported) when they cannot be read.
bool open_book(os::Directory& directory, const std::string& file, Book& book, Messages& messages);

}  // namespace batch
