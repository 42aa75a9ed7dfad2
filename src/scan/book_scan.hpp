#pragma once
// The scan of a book for a search text, with no screen: the chapters from a given one to the
// last, each chapter's pages read in large blocks and matched line by line. What a page holds
// and whether the scan goes on is for the sink to say: the search on the screen, Word Line
// Count and the batch commands each have one.
//
//   BookScan scan(path, chapter_base, chapter_count, directory_buffer);
//   ScanEnd end = scan.run(first_chapter, matcher, sink);
#include <array>
#include <cstdint>
#include <filesystem>

#include "records/book_records.hpp"
#include "records/page_scanner.hpp"
#include "scan/line_matcher.hpp"

namespace scan {

class ScanSink {
 public:
  virtual ~ScanSink() = default;
  // Chapter c (from 1) begins: its record, and the pages it holds within the file.
  virtual void begin_chapter(int c, const records::ConstChapterRecord& chapter,
                             std::int64_t pages) = 0;
  // Page record p, the index-th page of its chapter (from 1), is next; false stops the scan
  // there, before the page is read.
  virtual bool before_page(std::int64_t p, std::int64_t index) = 0;
  // Page record p has been read and matched: `lines` are those that hold the text (none on
  // most pages), and `page` is its record when they hold any (a scan on several threads keeps
  // only the records of pages that match); false stops the scan there.
  virtual bool page_matched(std::int64_t p, PageRecordBytes page, LineMask lines) = 0;
  // Page records first..last of the chapter in hand (first the first_index-th page of it) have
  // been read and hold no match. A scan on several threads tells of such a run at once; by
  // default the sink is told of each page in turn, as above. False stops the scan, at the page
  // `stopped_at` names.
  virtual bool pages_without_match(std::int64_t first, std::int64_t last,
                                   std::int64_t first_index, std::int64_t& stopped_at);
  // Whether page_matched uses the records of the pages that match (a count needs only the
  // lines): a scan that did not keep a record reads it again only for a sink that does.
  virtual bool wants_page_records() const { return true; }
};

// The record given for a page whose bytes are not kept: blanks of zeros.
extern const std::array<unsigned char, records::page_record_size> unkept_page;

// How a scan ended: after its last page, or stopped by the sink at page record `page`.
struct ScanEnd {
  bool stopped = false;
  std::int64_t page = 0;
};

class BookScan {
 public:
  // The book file at `path`, whose chapter c is directory record chapter_base + c, with
  // chapter_count chapters (the open book's chapter list). Each chapter record is read into
  // `chapter_record` as the scan reaches it.
  BookScan(const std::filesystem::path& path, std::int64_t chapter_base,
           std::int32_t chapter_count, records::DirectoryBuffer& chapter_record);

  // Scans chapters first..chapter_count. Failures reading the book are os::Failure.
  ScanEnd run(int first_chapter, const LineMatcher& matcher, ScanSink& sink);

 private:
  // The book file is opened once for the whole scan: its chapter records through one handle,
  // its pages through the scanner's.
  records::BookFile book_;
  records::PageScanner pages_;
  std::int64_t chapter_base_;
  std::int32_t chapter_count_;
  records::DirectoryBuffer& chapter_record_;
};

}  // namespace scan
