// The scan on several threads tells its sink exactly what the scan on one thread tells it: the
// same chapters, pages and matching lines in the same order, the same stop, the same failure at
// the same chapter, over one book and over several one after the other.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "os/failure.hpp"
#include "scan/book_scan.hpp"
#include "scan/parallel_scan.hpp"
#include "support/book_builder.hpp"
#include "support/temp_dir.hpp"

namespace parallel_scan_test {

using namespace testing_support;

namespace {

// Writes down every call, and stops at a given page record.
class RecordingSink : public scan::ScanSink {
 public:
  explicit RecordingSink(std::int64_t stop_before = -1) : stop_before_(stop_before) {}
  std::vector<std::string> calls;

  void begin_chapter(int c, const records::ConstChapterRecord& chapter, std::int64_t pages) override {
    calls.push_back("chapter " + std::to_string(c) + " " + std::string(chapter.chapter_title()) +
                    " " + std::to_string(pages));
  }
  bool before_page(std::int64_t p, std::int64_t index) override {
    if (p == stop_before_) return false;
    last_ = "page " + std::to_string(p) + " " + std::to_string(index);
    return true;
  }
  bool page_matched(std::int64_t p, records::PageRecordBytes page, scan::LineMask lines) override {
    if (lines != 0) {
      records::PageBuffer copy{};
      std::memcpy(copy.data(), page.data(), copy.size());
      calls.push_back(last_ + " lines " + std::to_string(lines) + " " +
                      std::string(records::ConstPageRecord(copy).line(scan::first_line(lines))));
    }
    return p != stop_before_ + 1000000;  // never: stops come from before_page
  }

 private:
  std::int64_t stop_before_;
  std::string last_;
};

struct Library {
  TempDir dir;
  std::vector<scan::ScanTarget> targets;

  void add(const BookSpec& spec, int first_chapter = 1) {
    write_book(dir.path(), spec);
    records::BookFile file(dir / spec.file_name);
    records::DirectoryBuffer trailer{};
    file.read_trailer(trailer);
    records::ConstTrailerRecord t(trailer);
    targets.push_back({dir / spec.file_name, t.chapter_base(),
                       records::bounded_chapter_count(t, file.length()), first_chapter});
  }
};

std::vector<std::string> one_thread(const scan::ScanTarget& target, const scan::LineMatcher& matcher,
                                    std::int64_t stop_before, std::string& failure) {
  RecordingSink sink(stop_before);
  records::DirectoryBuffer record{};
  try {
    scan::BookScan scan(target.path, target.chapter_base, target.chapter_count, record);
    scan::ScanEnd end = scan.run(target.first_chapter, matcher, sink);
    if (end.stopped) sink.calls.push_back("stopped at " + std::to_string(end.page));
  } catch (const os::Failure& f) {
    failure = std::to_string(f.number());
  }
  return sink.calls;
}

}  // namespace

TEST(ParallelScan, TellsTheSinkWhatTheScanOnOneThreadTells) {
  Library library;
  library.add(BookSpec::simple("DATA.ONE", "One", {700, 3, 0, 1200, 257}));
  library.add(BookSpec::simple("DATA.TWO", "Two", {300, 40}), 2);
  library.add(BookSpec::simple("DATA.SML", "Small", {2}));
  struct Case {
    const char* text;
    std::int64_t stop_before;  // a page record of each book, or -1
  };
  const Case cases[] = {{"page 13 line 1", -1}, {"line 18", -1}, {"zyzzyva", -1},
                        {"line 2", 1500}, {"line 2", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " stop " + std::to_string(c.stop_before));
    const scan::LineMatcher matcher(c.text);
    for (unsigned threads : {1u, 3u, 8u}) {
      SCOPED_TRACE(threads);
      scan::ParallelScan parallel(library.targets, matcher, threads);
      for (std::size_t b = 0; b < library.targets.size(); ++b) {
        std::string failure;
        std::vector<std::string> expected = one_thread(library.targets[b], matcher, c.stop_before, failure);
        RecordingSink sink(c.stop_before);
        records::DirectoryBuffer record{};
        scan::ScanEnd end = parallel.run(b, record, sink);
        if (end.stopped) sink.calls.push_back("stopped at " + std::to_string(end.page));
        EXPECT_EQ(sink.calls, expected) << "book " << b;
      }
    }
  }
}

TEST(ParallelScan, AChapterBeforeTheFileFailsWhereTheScanReachesIt) {
  Library library;
  library.add(BookSpec::simple("DATA.ONE", "One", {1500, 2}));
  // The second chapter's record is moved before the file: the walk fails when it gets there.
  scan::ScanTarget damaged = library.targets[0];
  damaged.chapter_base = -1;  // chapter 1 is record 0, before the file
  library.targets.push_back(damaged);
  const scan::LineMatcher matcher("line 7");
  scan::ParallelScan parallel(library.targets, matcher, 4);
  records::DirectoryBuffer record{};
  RecordingSink whole;
  EXPECT_FALSE(parallel.run(0, record, whole).stopped);
  EXPECT_FALSE(whole.calls.empty());
  RecordingSink failing;
  try {
    parallel.run(1, record, failing);
    ADD_FAILURE() << "no failure";
  } catch (const os::Failure& f) {
    std::string expected;
    one_thread(damaged, matcher, -1, expected);
    EXPECT_EQ(std::to_string(f.number()), expected);
  }
}

}  // namespace parallel_scan_test
