/*
 * Hands out an inclusive range of fixed-size pages one by one, reading the file in blocks; start()
 * must set the range before next() is called.
 */
#include "output/page_run.hpp"

#include <algorithm>

namespace output {

PageRun::PageRun(const std::filesystem::path& book)
    : file_(book, records::page_record_size, os::RecordFile::Access::read) {}

void PageRun::start(std::int64_t first, std::int64_t last) {
  next_ = first;
  last_ = last;
  // An empty block makes the following next() read from the file.
  block_first_ = block_end_ = 0;
}

const unsigned char* PageRun::next() {
  if (next_ > last_) return nullptr;
  if (next_ < block_first_ || next_ >= block_end_) {
    // The last block is cut to what remains: with next_ 9 and last_ 10, two pages at most.
    auto count =
        std::min<std::int64_t>(static_cast<std::int64_t>(records_per_block), last_ - next_ + 1);
    block_.resize(static_cast<std::size_t>(count) * records::page_record_size);
    file_.read_run(next_, block_);
    block_first_ = next_;
    block_end_ = next_ + count;
  }
  // Points into block_, so the page is good only until a later call refills it.
  const unsigned char* page =
      block_.data() + static_cast<std::size_t>(next_ - block_first_) * records::page_record_size;
  ++next_;
  return page;
}

}  // namespace output
