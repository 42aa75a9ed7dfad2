#pragma once
// The chart file "master.crt": named charts, each a run of page records whose pages are laid out
// on a 10 × 10 grid of cells. The file is read in two grids of records: 1200-byte page records
// (the chart pages) and 12-byte index records, whose run ends the file. The last 12-byte record
// gives the number of the first index record; every index record holds a chart's first page
// and its name.
//
// The file comes from outside: every number read from it is checked against what the file
// holds before it is used, and a chart keeps at most the 100 pages its grid has cells for.
//
// The chart viewer reads the file; the book compiler writes it and reads the charts of other
// books it keeps there.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/record_file.hpp"
#include "records/book_records.hpp"

namespace records {

inline constexpr const char* chart_file_name = "master.crt";
inline constexpr std::size_t chart_index_record_size = 12;
inline constexpr int chart_grid_size = 10;
inline constexpr int chart_cells = chart_grid_size * chart_grid_size;

// A chart page: the page record layout with the chart's own fields.
template <typename Byte>
class BasicChartPage : public RecordView<Byte, page_record_size> {
  using Base = RecordView<Byte, page_record_size>;

 public:
  static constexpr std::size_t data_version_offset = 0, own_record_offset = 4,
                               extra_pages_offset = 8, content_flag_offset = 12,
                               chart_title_offset = 16, chart_title_size = 12,
                               cell_number_offset = 42, marker_x_offset = 56,
                               marker_y_offset = 70, owner_offset = 86, owner_size = 12,
                               lines_offset = 98,
                               chart_caption_offset = 1178, chart_caption_size = 20;

  using Base::Base;

  float data_version() const { return this->single_at(data_version_offset); }
  // On a chart's first page: that page's own record number.
  float own_record() const { return this->single_at(own_record_offset); }
  // On a chart's first page: how many further pages the chart has.
  float extra_pages() const { return this->single_at(extra_pages_offset); }
  // -1: the page has content to show.
  std::int16_t content_flag() const { return short_at(content_flag_offset); }
  std::string_view chart_title() const { return this->text_at(chart_title_offset, chart_title_size); }
  // The grid cell of this page: 10 × row + column + 1.
  float cell_number() const { return this->single_at(cell_number_offset); }
  // This page's mark in the navigator.
  std::int16_t marker_x() const { return short_at(marker_x_offset); }
  std::int16_t marker_y() const { return short_at(marker_y_offset); }
  // The book the chart belongs to, in the page tag's place (which the viewer does not read):
  // the book compiler marks the pages of the charts it writes with the book's file name. Empty
  // when the field holds no book file name (a chart made elsewhere).
  std::string_view owner() const {
    std::string_view field = this->text_at(owner_offset, owner_size);
    field = trim_blanks(field.substr(0, field.find('\0')));
    return is_book_file_name(field) ? field : std::string_view{};
  }
  std::string_view line(int k) const {
    return this->text_at(ConstPageRecord::line_offset(k), line_width);
  }
  std::string_view chart_caption() const {
    return this->text_at(chart_caption_offset, chart_caption_size);
  }

  void set_data_version(float v) const { this->set_single_at(data_version_offset, v); }
  void set_own_record(float v) const { this->set_single_at(own_record_offset, v); }
  void set_extra_pages(float v) const { this->set_single_at(extra_pages_offset, v); }
  void set_content_flag(std::int16_t v) const { set_short_at(content_flag_offset, v); }
  void set_chart_title(std::string_view v) const {
    this->set_text_at(chart_title_offset, chart_title_size, v);
  }
  void set_cell_number(float v) const { this->set_single_at(cell_number_offset, v); }
  void set_marker_x(std::int16_t v) const { set_short_at(marker_x_offset, v); }
  void set_marker_y(std::int16_t v) const { set_short_at(marker_y_offset, v); }
  void set_owner(std::string_view v) const { this->set_text_at(owner_offset, owner_size, v); }
  void set_line(int k, std::string_view v) const {
    this->set_text_at(ConstPageRecord::line_offset(k), line_width, v);
  }
  void set_chart_caption(std::string_view v) const {
    this->set_text_at(chart_caption_offset, chart_caption_size, v);
  }

 private:
  // 16-bit integers, little-endian.
  std::int16_t short_at(std::size_t offset) const {
    const unsigned char* at = this->data() + offset;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(at[0] | (at[1] << 8)));
  }
  void set_short_at(std::size_t offset, std::int16_t v) const requires(!std::is_const_v<Byte>) {
    auto bits = static_cast<std::uint16_t>(v);
    this->data()[offset] = static_cast<unsigned char>(bits & 0xFF);
    this->data()[offset + 1] = static_cast<unsigned char>(bits >> 8);
  }
};

using ChartPage = BasicChartPage<unsigned char>;
using ConstChartPage = BasicChartPage<const unsigned char>;

// What the viewer keeps of each page of a chart.
struct ChartPageEntry {
  float cell_number = 0;
  std::int16_t marker_x = 0;
  std::int16_t marker_y = 0;
};

// A chart found in the file: its first page record and its pages, in order (at most 100, and
// only pages that lie in the file).
struct Chart {
  std::int64_t first_record = 0;
  std::vector<ChartPageEntry> pages;
};

enum class ChartLookup {
  found,
  not_listed,  // no index entry of that name
  bad_start,   // listed, but its first page lies outside the file or does not name itself
};

// An entry of the index: the chart's first page record as stored and its name (blank-padded).
struct ChartIndexEntry {
  float start = 0;
  std::string name;
};

class ChartFile {
 public:
  explicit ChartFile(const std::filesystem::path& path);

  // Looks the chart up by name (compared in upper case, trailing blanks removed on both sides)
  // in the index, from its first record to the last record of the file, and reads its pages.
  ChartLookup load(std::string_view name, Chart& chart) const;
  // Reads the chart whose index entry gives `start` as its first page.
  ChartLookup load_at(float start, Chart& chart) const;

  // The entries of the index in their order, without the last record of the file (the one that
  // tells where the index begins); nothing when the file has no index.
  std::optional<std::vector<ChartIndexEntry>> index_entries() const;

  std::int64_t page_record_count() const { return pages_.record_count(); }
  // Page record n into `page`; beyond the file's end it reads as zeros.
  void read_page(std::int64_t n, PageBuffer& page) const;

 private:
  // Hands each index record, from the first to the last record of the file, to `take` until it
  // gives true; false when the file has no index.
  template <typename Take>
  bool walk_index(Take take) const;
  std::filesystem::path path_;
  os::RecordFile pages_;
};

// The chart name a user or a link gives, as the index spells it: trailing blanks removed and a
// "V" put in front unless it begins with one (in either case).
std::string chart_index_name(std::string_view name);

}  // namespace records
