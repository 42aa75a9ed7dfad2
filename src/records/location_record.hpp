#pragma once
// The location record: one saved reading position, 112 bytes. Mark files (.MRK), hyperflag
// files (.HRK) and the numbered link index "index.hyp" are plain runs of these records, and the
// search fills one. All numbers are stored as SINGLE values holding whole numbers.
#include <array>
#include <cstddef>
#include <filesystem>
#include <string_view>
#include <vector>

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

// A location file (.MRK, .HRK) as a scan of it finds it: every whole record, read at once (a
// damaged tail shorter than a record is left out), and whether the file is empty (0 bytes),
// which every scan deletes.
struct LocationRecords {
  bool empty_file = false;
  std::vector<unsigned char> bytes;

  std::size_t count() const { return bytes.size() / location_record_size; }
  ConstLocationRecord at(std::size_t i) const {
    return ConstLocationRecord(std::span<const unsigned char, location_record_size>(
        bytes.data() + i * location_record_size, location_record_size));
  }
  // Record i into the reader's location buffer, as reading that record does.
  void load_into(LocationBuffer& buffer, std::size_t i) const;
};

// Reads the file at `path` (Failure 53 when missing).
LocationRecords read_location_records(const std::filesystem::path& path);

}  // namespace records
