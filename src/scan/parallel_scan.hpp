#pragma once
// The scan of one book or of several books one after the other, with the pages read and matched
// ahead on worker threads while the calling thread tells the sink of them in order: the sink
// sees exactly the calls BookScan::run makes (each chapter as it begins, each page before and
// after it is matched, a stop at any page), so the screens are the same; only the reading and the
// matching have moved to the workers. The workers stay a bounded number of page blocks ahead,
// and a stop, or the end of the object, ends them within a block.
//
//   ParallelScan scan({{path, chapter_base, chapter_count, first_chapter}, ...}, matcher);
//   ScanEnd end = scan.run(0, directory_buffer, sink);   // then run(1, ...) and so on
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <vector>

#include "records/book_records.hpp"
#include "scan/book_scan.hpp"
#include "scan/line_matcher.hpp"
#include "scan/ordered_work.hpp"
#include "scan/page_blocks.hpp"

namespace scan {

// A book as the scan goes through it: its file, whose chapter c is directory record
// chapter_base + c, with chapter_count chapters (the open book's chapter list), from
// first_chapter on. A chapter_count below 0 stands for the book's own: its trailer's chapter
// base and its chapter count bounded as the chapter list bounds it (bounded_chapter_count), read
// when the scan is laid out.
struct ScanTarget {
  std::filesystem::path path;
  std::int64_t chapter_base = 0;
  std::int32_t chapter_count = 0;
  int first_chapter = 1;
};

class ParallelScan {
 public:
  // Reads the chapter records of the books and sets the workers going (none for a scan small
  // enough to be read here as it goes). `threads` 0: as many as help. Failures reading a chapter
  // record are thrown by run() when the scan reaches that chapter, as BookScan throws them.
  ParallelScan(std::vector<ScanTarget> books, const LineMatcher& matcher, unsigned threads = 0);
  ~ParallelScan();
  ParallelScan(const ParallelScan&) = delete;
  ParallelScan& operator=(const ParallelScan&) = delete;

  std::size_t books() const { return plans_.size(); }
  const ScanTarget& target(std::size_t book) const { return plans_[book].target; }

  // Book b's scan into the sink, as BookScan::run(first_chapter, matcher, sink) gives it; each
  // chapter record is copied into `chapter_record` as the chapter begins. Books are run in
  // order; the blocks of books passed over are dropped. Failures reading the book are
  // os::Failure.
  ScanEnd run(std::size_t book, records::DirectoryBuffer& chapter_record, ScanSink& sink);

  // No block is begun from now on.
  void stop();

 private:
  struct Chapter {
    ChapterPages pages;             // the pages scanned
    std::int64_t listed_pages = 0;  // the count the sink is told (the walk's, before the bound)
    records::DirectoryBuffer record{};
  };
  struct Plan {
    ScanTarget target;
    std::vector<Chapter> chapters;
    std::exception_ptr failure;  // reading the chapter after the last one above
    std::size_t first_item = 0, end_item = 0;
  };
  // A block's results: the lines of each page, and the records of the first pages that match.
  struct Result {
    std::vector<LineMask> lines;
    std::vector<unsigned char> matched_pages;
  };
  struct Item {
    std::size_t book;
    std::vector<PageBlock> blocks;
  };

  void work(std::size_t item, unsigned worker);
  // Waits for item i, dropping every item before it that is not yet taken.
  Result& take(std::size_t item);
  // Page record p of the plan's book, read here: a matching page whose record the block did not
  // keep.
  const records::PageBuffer& read_page(const Plan& plan, std::int64_t p);

  const LineMatcher& matcher_;
  std::vector<Plan> plans_;
  std::vector<Item> items_;
  std::vector<Result> results_;
  struct Reader;
  std::vector<std::unique_ptr<Reader>> readers_;
  std::unique_ptr<OrderedWork> ordered_;
  std::size_t next_item_ = 0;   // the next item to wait for
  bool holding_ = false;        // item next_item_ - 1 is waited for and not yet released
  std::size_t next_book_ = 0;   // the books before it have been run
  // The calling thread's own reading of the book in hand, for read_page.
  std::unique_ptr<records::BookFile> own_file_;
  const Plan* own_book_ = nullptr;
  records::PageBuffer own_page_{};
  bool broken_ = false;         // a block failed: the workers have ended
};

}  // namespace scan
