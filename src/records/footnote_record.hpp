#pragma once
// The footnote record: the two-line footnote of one page, 124 bytes. The footnote file (.FOT)
// holds one record per page of the book, record n for the page whose book page index is n.
#include <array>
#include <cstddef>
#include <string_view>

#include "records/book_records.hpp"

namespace records {

inline constexpr std::size_t footnote_record_size = 124;
inline constexpr std::size_t footnote_line_width = 60;
using FootnoteBuffer = std::array<unsigned char, footnote_record_size>;

template <typename Byte>
class BasicFootnoteRecord : public RecordView<Byte, footnote_record_size> {
  using Base = RecordView<Byte, footnote_record_size>;

 public:
  static constexpr std::size_t footnote_stamp_offset = 0, footnote_line1_offset = 4,
                               footnote_line2_offset = 64;

  using Base::Base;

  // 0: no footnote; any other value: the footnote has been saved.
  float footnote_stamp() const { return this->single_at(footnote_stamp_offset); }
  std::string_view footnote_line1() const {
    return this->text_at(footnote_line1_offset, footnote_line_width);
  }
  std::string_view footnote_line2() const {
    return this->text_at(footnote_line2_offset, footnote_line_width);
  }

  void set_footnote_stamp(float v) const { this->set_single_at(footnote_stamp_offset, v); }
  void set_footnote_line1(std::string_view v) const {
    this->set_text_at(footnote_line1_offset, footnote_line_width, v);
  }
  void set_footnote_line2(std::string_view v) const {
    this->set_text_at(footnote_line2_offset, footnote_line_width, v);
  }
};

using FootnoteRecord = BasicFootnoteRecord<unsigned char>;
using ConstFootnoteRecord = BasicFootnoteRecord<const unsigned char>;

// Stamp 0 and two blank lines: a page without a footnote.
FootnoteBuffer blank_footnote();

}  // namespace records
