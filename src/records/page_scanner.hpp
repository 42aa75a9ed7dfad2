#pragma once
// Reading runs of page records front to back, for the search and for the outputs of a whole
// book (Book Dump, Print, Translate): the records come from the book file in large positioned
// reads (a block of a few hundred kilobytes at a time, into one buffer kept for the scanner's
// life) and are handed out one page at a time, as spans into that buffer. Records beyond the end
// of the file read as zeros, as everywhere in the reader. A file changed while it is scanned
// shows the change from the next block on: the records of the block in hand are those read with
// it.
//
//   PageScanner pages(path);
//   pages.start(first, last);
//   while (pages.next()) use(pages.record(), pages.page());
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "os/posix_file.hpp"
#include "records/book_records.hpp"

namespace records {

class PageScanner {
 public:
  // 384 records, 450 KB.
  static constexpr std::size_t default_block_size = 384 * page_record_size;

  // Opens the book file read-only (os::open_file: Failure 53 when missing, 75 for what
  // is not a regular file). The block size is rounded down to whole records, at least one.
  explicit PageScanner(const std::filesystem::path& path,
                       std::size_t block_size = default_block_size);

  // The whole page records the file holds now (a damaged tail shorter than a record is not
  // one).
  std::int64_t records_in_file() const;

  // Makes page records first..last (numbered from 1) the ones next() goes through; none when
  // last < first, which is never a failure. Otherwise a first record below 1, or a last one no
  // file offset can reach, is Failure 63.
  void start(std::int64_t first, std::int64_t last);
  // Moves to the next record of the range; false once the range is done. A read that fails is
  // the os::Failure for its errno.
  bool next();

  // The current record (valid after next() gave true, until the next call of next or start).
  std::int64_t record() const { return current_; }
  PageRecordBytes page() const {
    return PageRecordBytes(buffer_.data() + offset_in_block_, page_record_size);
  }
  PageText lines() const { return page_text(page()); }

 private:
  void read_block();

  os::FileDescriptor fd_;
  std::size_t records_per_block_;
  std::vector<unsigned char> buffer_;
  std::int64_t current_ = 0, last_ = -1;
  std::int64_t block_end_ = 0;  // the record after the last one in the buffer
  std::size_t offset_in_block_ = 0;
  bool beyond_end_ = false;  // a read of this range has reached the end of the file
};

}  // namespace records
