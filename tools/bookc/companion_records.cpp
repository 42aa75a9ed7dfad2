/*
 * Turns parsed targets and footnotes into fixed-size records. Each function starts from a blank
 * buffer and sets fields through a record object laid over it, so whatever is not set stays blank.
 */
#include "companion_records.hpp"

#include <algorithm>

#include "text/upper.hpp"

namespace bookc {

records::LocationBuffer target_location(const SourceTarget& target, std::string_view book_file,
                                        std::int32_t chapter_count, std::int32_t page_record) {
  records::LocationBuffer buffer = records::blank_location();
  records::LocationRecord record(buffer);
  // A target with a nonzero number keeps the blank name.
  if (target.number == 0) record.set_name(text::upper(target.name));
  record.set_book_file(book_file);
  // Chapters count from 0 in the source: the third has index 2 and number 3.
  record.set_chapter_number(static_cast<float>(target.chapter + 1));
  record.set_chapter_index(static_cast<float>(target.chapter));
  record.set_page_index(static_cast<float>(target.page));
  record.set_page_record(static_cast<float>(page_record));
  record.set_line_marker(static_cast<float>(target.line));
  record.set_chapter_scroll_value(static_cast<float>(target.chapter + 1));
  record.set_chapter_scroll_max(static_cast<float>(chapter_count));
  return buffer;
}

records::FootnoteBuffer footnote_record(const SourceFootnote& note) {
  records::FootnoteBuffer buffer = records::blank_footnote();
  records::FootnoteRecord record(buffer);
  std::copy(note.stamp.begin(), note.stamp.end(),
            buffer.begin() + records::FootnoteRecord::footnote_stamp_offset);
  // A footnote may have no lines or just one; lines past the second are not stored.
  if (!note.lines.empty()) record.set_footnote_line1(note.lines[0]);
  if (note.lines.size() > 1) record.set_footnote_line2(note.lines[1]);
  return buffer;
}

}  // namespace bookc
