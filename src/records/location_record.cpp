/*
 * Reads location files in blocks and deletes empty ones. A LocationReader fixes its record count
 * at opening; next() steps through the block in hand and refills it when it runs out. record() and
 * load_into() look into that block, so next() must have given true first.
 */
#include "records/location_record.hpp"

#include <algorithm>
#include <cstring>

#include "os/failure.hpp"
#include "os/record_file.hpp"

namespace records {

LocationBuffer blank_location() {
  LocationBuffer buffer{};
  LocationRecord record(buffer);
  record.set_name({});
  record.set_book_file({});
  return buffer;
}

LocationReader::LocationReader(const std::filesystem::path& path)
    : owned_(std::in_place, path, location_record_size, os::RecordFile::Access::read),
      file_(&*owned_) {
  length_ = file_->length();
  // The division drops a partial record: 300 bytes give 2.
  records_ = length_ / static_cast<std::int64_t>(location_record_size);
}

LocationReader::LocationReader(const os::RecordFile& file) : file_(&file) {
  length_ = file_->length();
  records_ = length_ / static_cast<std::int64_t>(location_record_size);
}

bool LocationReader::next() {
  // Before the first read at_ and in_block_ are both 0, so this test fails and a block is read.
  if (at_ + 1 < in_block_) {
    ++at_;
    ++number_;
    return true;
  }
  if (number_ >= records_) return false;
  // A small file gets a block of its own size; a large one reads one block after another.
  auto wanted = static_cast<std::size_t>(
      std::min<std::int64_t>(records_ - number_, static_cast<std::int64_t>(block_records)));
  if (block_.size() < wanted * location_record_size) block_.resize(wanted * location_record_size);
  in_block_ =
      file_->read_records(number_ + 1, std::span(block_.data(), wanted * location_record_size));
  at_ = 0;
  // A file that shrank meanwhile ends where it ends now.
  if (in_block_ == 0) {
    // Lowering the count makes later calls end at the check above, without another read.
    records_ = number_;
    return false;
  }
  ++number_;
  return true;
}

void LocationReader::load_into(LocationBuffer& buffer) const {
  std::memcpy(buffer.data(), block_.data() + at_ * location_record_size, location_record_size);
}

bool remove_if_empty(os::Directory& directory, std::string_view name) {
  std::optional<os::RecordFile> held;
  try {
    held.emplace(os::RecordFile::locked(directory.resolve_inside(name), location_record_size,
                                        os::RecordFile::Access::read));
  } catch (const os::Failure& failure) {
    if (failure.number() == 53) return false;  // another reader's scan deleted it first
    throw;
  }
  // The length is asked under the lock, which is held until the function returns, so no writer
  // taking it can add a record before the removal.
  if (held->length() != 0) return false;
  directory.remove_file(name);
  return true;
}

}  // namespace records
