/*
 * Writes directive lines for the stored fields and loose bytes of page, chapter and trailer
 * records, and only where they differ from what is expected without a line. page_default_lines
 * comes first: from the first page it makes both the header lines and the PageDefaults they stand
 * for. page_field_lines then measures a page against those defaults, so a number or chart that
 * agrees with them adds nothing.
 */
#include "record_directives.hpp"

#include <algorithm>
#include <array>

#include "page_source.hpp"

namespace bookc {
namespace {

// The page bytes the header's @pagebytes set: those no other directive says for every page.
constexpr std::array<ByteRange, 3> kDefaultBytes = {{{0, 8}, {12, 86}, {1198, 1200}}};

SingleBytes number_bytes(records::PageRecordBytes page) {
  SingleBytes bytes{};
  std::copy_n(page.begin() + records::PageRecord::number_field_offset, 4, bytes.begin());
  return bytes;
}

std::string_view chart_bytes(records::PageRecordBytes page) {
  return {reinterpret_cast<const char*>(page.data()) + chart_field_offset, chart_field_size};
}

}  // namespace

PageDefaultLines page_default_lines(records::PageRecordBytes first_page) {
  PageDefaultLines made;
  PageFields fields;
  SingleBytes number = number_bytes(first_page);
  if (number == single_bytes(1)) {
    made.lines += "@pagenumber position\n";
    fields.number = PageNumber{true, {}};
  } else if (number != SingleBytes{}) {
    made.lines += "@pagenumber " + single_text(number) + "\n";
    fields.number = PageNumber{false, number};
  }
  std::string_view chart = chart_bytes(first_page);
  if (chart != std::string(chart_field_size, ' ')) {
    made.lines += "@pagechart " + field_text(chart) + "\n";
    fields.chart = std::string(chart);
  }
  made.defaults.set(fields);
  // The first page as the defaults make it; under "position" its number is 1. Only bytes that
  // still differ from this copy get @pagebytes lines.
  records::PageBuffer first = made.defaults.page;
  if (made.defaults.number_position) records::PageRecord(first).set_number_field(1);
  PageFields rest;
  rest.bytes = differing_runs(first_page, first, kDefaultBytes);
  for (const ByteRun& run : rest.bytes) made.lines += "@pagebytes " + byte_run_text(run) + "\n";
  made.defaults.set(rest);
  return made;
}

std::string page_field_lines(records::PageRecordBytes page, const PageDefaults& defaults,
                             std::int64_t position) {
  std::string lines;
  SingleBytes number = number_bytes(page);
  // Under "position" the page at position 7 is expected to store 7; if it stores 9 it gets a
  // @pagenumber line.
  SingleBytes expected = defaults.number_position ? single_bytes(static_cast<float>(position))
                                                  : number_bytes(defaults.page);
  if (number != expected) lines += "@pagenumber " + single_text(number) + "\n";
  std::string_view chart = chart_bytes(page);
  if (chart != chart_bytes(defaults.page)) {
    std::string text = field_text(chart);
    // The bare form matters: without it the page would take the chart of the defaults.
    lines += text.empty() ? "@pagechart\n" : "@pagechart " + text + "\n";
  }
  return lines;
}

std::string chapter_field_lines(const records::DirectoryBuffer& record, std::string_view title) {
  std::string lines;
  ChapterFields fields;
  fields.tag12 = records::ConstChapterRecord(record).tag12();
  std::string tag = field_text(fields.tag12);
  if (!tag.empty()) lines += "@chaptertag " + tag + "\n";
  // The record is rebuilt from title and tag first, so only bytes these two do not explain get a
  // line.
  for (const ByteRun& run :
       differing_runs(record, chapter_record(title, fields), chapter_byte_ranges))
    lines += "@chapterbytes " + byte_run_text(run) + "\n";
  return lines;
}

// An empty string means the trailer needs no line; nullopt means the codes hold a byte that
// plain_text refuses, and the reserved text is then not looked at.
std::optional<std::string> trailer_lines(const records::ConstTrailerRecord& trailer,
                                         std::string_view in_order) {
  std::string lines, text;
  if (trailer.chapter_codes() != in_order) {
    if (!plain_text(trailer.chapter_codes(), text)) return std::nullopt;
    lines += "@chaptercodes " + text + "\n";
  }
  if (trailer.reserved_text() != std::string(records::TrailerRecord::reserved_text_size, ' '))
    lines += "@reserved " + field_text(trailer.reserved_text()) + "\n";
  return lines;
}

}  // namespace bookc
