#pragma once
// "bookc --source" for the files beside a book that its links reach: the figure files its figure
// links name (and their mono variants, M and the name) as @figure blocks, and its charts in
// master.crt as @chart blocks. A chart is the book's when bookc marked it as the book's, or when
// it carries no mark and a chart link of the book names it.
//
// Each block is compiled again as it is made and compared with what it comes from: a figure
// must give the lines the figure viewer reads (and so the same file, where the file is one bookc
// writes), a chart the fields the chart viewer reads. What cannot come back so (a figure line
// longer than the viewer shows, a character a source cannot give back, a chart page without
// content) is left out, with a note saying why.
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "records/book_records.hpp"

namespace bookc {

class LinkedCompanions {
 public:
  // Keeps the names the figure and chart links of a page give.
  void add_page(records::PageRecordBytes page);

  // The @figure and @chart blocks for the end of the source of the book `book_file` (its name
  // as its trailer gives it), from the files of `dir`; a line in `notes` for each figure or chart
  // left out.
  std::string blocks(const std::filesystem::path& dir, std::string_view book_file,
                     std::vector<std::string>& notes) const;

 private:
  std::vector<std::string> figures_;  // FMAP, in the order they are first linked
  std::set<std::string> figure_names_;
  std::set<std::string> charts_;  // as the index names them, upper case: VSALES
};

}  // namespace bookc
