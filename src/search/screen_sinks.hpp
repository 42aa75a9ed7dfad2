#pragma once
// What the scan of a book does on the screen. Both sinks show where the scan is (the chapter
// and its pages in the lists' headings, counts and bars), let the queued events run before
// each page (a stop request, a colour key), put the line marker on the first matching line and
// count the matching lines in the progress label. The find sink then shows each page with a
// hit in the hit colours and waits in the result bar (or marks it at once in Auto Mark); Word
// Line Count's sink only counts.
#include <cstdint>
#include <string>

#include "records/location_record.hpp"
#include "scan/book_scan.hpp"

namespace core {
struct Core;
}

namespace search {

struct Form1;
struct Form3;

class ScreenSink : public scan::ScanSink {
 public:
  // `chapters`: the open book's chapter count, for the chapter bar and the location records.
  ScreenSink(core::Core& core, Form3& stop_window, int chapters);

  void begin_chapter(int c, const records::ConstChapterRecord& chapter,
                     std::int64_t pages) override;
  bool before_page(std::int64_t p, std::int64_t index) override;
  // A run of pages without a match, shown as its last page: the event loop's turn once, the
  // bars and the page heading at that page, as each page of it would leave them.
  bool pages_without_match(std::int64_t first, std::int64_t last, std::int64_t first_index,
                           std::int64_t& stopped_at) override;

  std::int64_t total() const { return total_; }
  // The position of page record p of the chapter in hand as the search leaves it in a
  // location record: its chapter, its page list entry, the line marker.
  void fill_location(std::int64_t p, records::LocationBuffer& location) const;

 protected:
  // The part of a matched page every screen sink shows: the marker on the first matching line
  // (the matching lines highlighted when `highlight`), the stop window, and the count of the
  // matching lines so far. False when the page has no matching line.
  bool show_matched(scan::LineMask lines, bool highlight);
  bool stop_requested() const;

  core::Core& core_;
  std::string chapter_title_;  // trimmed

 private:
  Form3& stop_window_;
  int chapters_;
  int chapter_ = 0;
  std::int64_t first_page_before_ = 0;
  std::int64_t total_ = 0;
  std::string text_;  // a counter's or a label's text, made afresh at every page
};

class FindSink final : public ScreenSink {
 public:
  FindSink(core::Core& core, Form3& stop_window, Form1& result_bar, int chapters);
  bool page_matched(std::int64_t p, records::PageRecordBytes page, scan::LineMask lines) override;

 private:
  Form1& result_bar_;
};

class CountSink final : public ScreenSink {
 public:
  using ScreenSink::ScreenSink;
  bool page_matched(std::int64_t p, records::PageRecordBytes page, scan::LineMask lines) override;
  bool wants_page_records() const override { return false; }
};

}  // namespace search
