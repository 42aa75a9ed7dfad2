#pragma once
// A run of page records of one book file, read front to back in blocks of many records (one
// positioned read per block, not one per page), handed out one page at a time. Records beyond
// the end of the file read as zeros.
//
//   PageRun pages(path);
//   pages.start(first, last);
//   while (const unsigned char* page = pages.next()) use(page);
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "os/record_file.hpp"
#include "records/book_records.hpp"

namespace output {

class PageRun {
 public:
  static constexpr std::size_t records_per_block = 256;  // 300 KB

  explicit PageRun(const std::filesystem::path& book);

  // The whole page records the file holds.
  std::int64_t records_in_file() const { return file_.record_count(); }
  // Makes page records first..last (from 1) the ones next() goes through; none when last <
  // first.
  void start(std::int64_t first, std::int64_t last);
  // The next record's 1200 bytes (valid until the next call), or null after the last.
  const unsigned char* next();

 private:
  os::RecordFile file_;
  std::vector<unsigned char> block_;
  std::int64_t next_ = 1, last_ = 0;
  std::int64_t block_first_ = 0, block_end_ = 0;  // the records in block_: [first, end)
};

}  // namespace output
