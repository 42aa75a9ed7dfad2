#pragma once
// The location record: one saved reading position, 112 bytes. Mark files (.MRK), hyperflag
// files (.HRK) and the numbered link index "index.hyp" are plain runs of these records, and the
// search fills one. All numbers are stored as SINGLE values holding whole numbers.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "os/directory.hpp"
#include "os/record_file.hpp"
#include "records/book_records.hpp"

namespace records {

inline constexpr std::size_t location_record_size = 112;
using LocationBuffer = std::array<unsigned char, location_record_size>;

template <typename Byte>
class BasicLocationRecord : public RecordView<Byte, location_record_size> {
  using Base = RecordView<Byte, location_record_size>;

 public:
  static constexpr std::size_t name_offset = 0, name_size = 64, book_file_offset = 64,
                               book_file_size = 12, chapter_number_offset = 76,
                               chapter_index_offset = 80, page_index_offset = 84,
                               page_record_offset = 88, line_marker_offset = 92,
                               reserved1_offset = 96, chapter_scroll_value_offset = 100,
                               reserved2_offset = 104, chapter_scroll_max_offset = 108;

  using Base::Base;

  std::string_view name_raw() const { return this->text_at(name_offset, name_size); }
  std::string_view name() const { return trim_blanks(name_raw()); }
  std::string_view book_file_raw() const { return this->text_at(book_file_offset, book_file_size); }
  std::string_view book_file() const { return trim_blanks(book_file_raw()); }
  float chapter_number() const { return this->single_at(chapter_number_offset); }
  float chapter_index() const { return this->single_at(chapter_index_offset); }
  float page_index() const { return this->single_at(page_index_offset); }
  float page_record() const { return this->single_at(page_record_offset); }
  float line_marker() const { return this->single_at(line_marker_offset); }
  float reserved1() const { return this->single_at(reserved1_offset); }
  float chapter_scroll_value() const { return this->single_at(chapter_scroll_value_offset); }
  float reserved2() const { return this->single_at(reserved2_offset); }
  float chapter_scroll_max() const { return this->single_at(chapter_scroll_max_offset); }

  void set_name(std::string_view v) const { this->set_text_at(name_offset, name_size, v); }
  void set_book_file(std::string_view v) const {
    this->set_text_at(book_file_offset, book_file_size, v);
  }
  void set_chapter_number(float v) const { this->set_single_at(chapter_number_offset, v); }
  void set_chapter_index(float v) const { this->set_single_at(chapter_index_offset, v); }
  void set_page_index(float v) const { this->set_single_at(page_index_offset, v); }
  void set_page_record(float v) const { this->set_single_at(page_record_offset, v); }
  void set_line_marker(float v) const { this->set_single_at(line_marker_offset, v); }
  void set_reserved1(float v) const { this->set_single_at(reserved1_offset, v); }
  void set_chapter_scroll_value(float v) const {
    this->set_single_at(chapter_scroll_value_offset, v);
  }
  void set_reserved2(float v) const { this->set_single_at(reserved2_offset, v); }
  void set_chapter_scroll_max(float v) const { this->set_single_at(chapter_scroll_max_offset, v); }
};

using LocationRecord = BasicLocationRecord<unsigned char>;
using ConstLocationRecord = BasicLocationRecord<const unsigned char>;

// A record with blank texts and all numbers 0 (what the reader's buffer holds before any read).
LocationBuffer blank_location();

// A location file (.MRK, .HRK, "index.hyp") read from its first record to its last in blocks
// of whole records, so that a file of any length costs the same memory: the records the file
// held when the reader opened it, a damaged tail shorter than a record left out.
class LocationReader {
 public:
  static constexpr std::size_t block_records = 512;

  // Opens the file at `path` for reading (Failure 53 when missing).
  explicit LocationReader(const std::filesystem::path& path);
  // Reads a file already open (one held under its lock), which must outlive the reader.
  explicit LocationReader(const os::RecordFile& file);
  LocationReader(const LocationReader&) = delete;
  LocationReader& operator=(const LocationReader&) = delete;

  // The file was empty (0 bytes) when the reader opened it: every scan deletes such a file.
  bool empty_file() const { return length_ == 0; }
  // Moves on to the next record; false after the last one.
  bool next();
  // The record next() moved to, valid until it is called again.
  ConstLocationRecord record() const {
    return ConstLocationRecord(std::span<const unsigned char, location_record_size>(
        block_.data() + at_ * location_record_size, location_record_size));
  }
  // That record into the reader's location buffer, as reading that record does.
  void load_into(LocationBuffer& buffer) const;
  // How many records next() has moved to so far: the number of the current one in the file.
  std::int64_t number() const { return number_; }

 private:
  std::optional<os::RecordFile> owned_;
  const os::RecordFile* file_;
  std::int64_t length_ = 0;
  std::int64_t records_ = 0;  // whole records when opened
  std::vector<unsigned char> block_;
  std::size_t in_block_ = 0;  // records the block holds
  std::size_t at_ = 0;        // the current one among them
  std::int64_t number_ = 0;
};

// Deletes the location file `name` of the directory when it is empty (0 bytes), as the scans
// of the mark files do, under the lock the writers of records take (os::RecordFile::locked): a
// file another reader has just made for its first record is kept once that record is in it.
// Gives whether it was deleted.
bool remove_if_empty(os::Directory& directory, std::string_view name);

}  // namespace records
