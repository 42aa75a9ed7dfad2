#include "records/page_scanner.hpp"

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "os/failure.hpp"
#include "os/file_identity.hpp"

namespace records {
namespace {

constexpr std::size_t record_size = page_record_size;

}  // namespace

PageScanner::PageScanner(const std::filesystem::path& path, std::size_t block_size)
    : fd_(os::open_file(path, os::OpenMode::read)),
      records_per_block_(std::max<std::size_t>(1, block_size / record_size)),
      buffer_(records_per_block_ * record_size) {
  // The file is read front to back: a larger read-ahead. Only advice, so a refusal
  // changes nothing.
  (void)::posix_fadvise(fd_.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
}

std::int64_t PageScanner::records_in_file() const {
  return os::identity_of(fd_.get()).size / static_cast<std::int64_t>(record_size);
}

void PageScanner::start(std::int64_t first, std::int64_t last) {
  current_ = 0;
  last_ = -1;
  block_end_ = 0;
  offset_in_block_ = 0;
  beyond_end_ = false;
  if (last < first) return;  // nothing to read, so nothing is wrong
  constexpr std::int64_t max_record =
      std::numeric_limits<off_t>::max() / static_cast<std::int64_t>(record_size);
  if (first < 1 || last > max_record) throw os::Failure(63);
  current_ = first - 1;
  last_ = last;
  block_end_ = first;
}

bool PageScanner::next() {
  if (current_ >= last_) return false;
  ++current_;
  if (current_ < block_end_) {
    offset_in_block_ += record_size;
  } else {
    read_block();
  }
  return true;
}

void PageScanner::read_block() {
  const auto count = static_cast<std::size_t>(
      std::min<std::int64_t>(static_cast<std::int64_t>(records_per_block_), last_ - current_ + 1));
  const std::size_t wanted = count * record_size;
  std::size_t got = 0;
  if (!beyond_end_) {
    got = os::read_at(
        fd_.get(), static_cast<off_t>((current_ - 1) * static_cast<std::int64_t>(record_size)),
        buffer_.data(), wanted);
    // Fewer bytes only at the end of the file: the rest of the range reads as zeros.
    beyond_end_ = got < wanted;
  }
  std::memset(buffer_.data() + got, 0, wanted - got);
  block_end_ = current_ + static_cast<std::int64_t>(count);
  offset_in_block_ = 0;
}

}  // namespace records
