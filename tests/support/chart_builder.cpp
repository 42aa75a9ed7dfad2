/*
 * Builds chart files in memory: page records first, then 12-byte index entries, then one more
 * 12-byte record that tells where the index starts.
 */
#include "support/chart_builder.hpp"

#include "records/chart_file.hpp"

namespace testing_support {

records::PageBuffer chart_page_record(const ChartPageSpec& p) {
  records::PageBuffer buffer{};
  records::ChartPage page(buffer);
  // Clearing comes before set_line, which it would otherwise undo.
  records::PageRecord(buffer).clear_lines();
  page.set_data_version(2);
  page.set_own_record(p.own);
  page.set_extra_pages(p.extra);
  page.set_content_flag(p.content);
  // The line "first" gives "Title fir"; an empty line gives just "Title ".
  page.set_chart_title(p.title.value_or("Title " + p.line.substr(0, 3)));
  page.set_cell_number(p.cell);
  page.set_marker_x(p.x);
  page.set_marker_y(p.y);
  page.set_line(1, p.line);
  page.set_chart_caption("  Caption  ");
  return buffer;
}

std::string single_bytes(float v) {
  unsigned char b[4];
  records::put_single(b, v);
  return std::string(reinterpret_cast<const char*>(b), 4);
}

std::string chart_file_bytes(const std::vector<ChartPageSpec>& pages,
                             const std::vector<std::pair<float, std::string>>& index,
                             std::optional<float> pointer) {
  std::string out;
  for (const ChartPageSpec& p : pages) {
    records::PageBuffer b = chart_page_record(p);
    out.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  // Taken before any entry is added, counting in 12-byte records from 1: pages of 2400 bytes in
  // all would put the first entry at record 201.
  auto first_index = static_cast<float>(out.size() / 12 + 1);
  for (const auto& [start, name] : index) {
    // Four bytes of number and exactly eight of name keep each entry at 12 bytes; "VABC" gets four
    // blanks, and longer names are cut.
    std::string padded = name.substr(0, 8);
    padded.resize(8, ' ');
    out += single_bytes(start) + padded;
  }
  out += single_bytes(pointer.value_or(first_index)) + std::string(8, ' ');
  return out;
}

}  // namespace testing_support
