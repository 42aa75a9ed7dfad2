/*
 * Tests a scanner that gives the page records of a file one after another while reading them in
 * blocks. Control runs through start(first, last) and then next() until it returns false; after
 * each true result, record(), page() and lines() describe the current record. A BookFile reading
 * the same records one by one serves as the measure, so block size and range must make no
 * difference to what is seen. Further tests cover the whole-record count and the failures of
 * opening and starting.
 */
#include "records/page_scanner.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "os/failure.hpp"
#include "records/book_records.hpp"
#include "scan/line_matcher.hpp"
#include "support/book_builder.hpp"
#include "support/temp_dir.hpp"

namespace page_scanner_test {

namespace {

using records::PageScanner;
using testing_support::TempDir;

constexpr std::size_t record_size = records::page_record_size;

// Members are initialised in the order declared, and each builds on those before it: the layout
// member writes the book into dir, and only then can the file size be taken. The 12 pages end with
// page record 15, and the 200-byte trailer after them makes 18200 bytes, so the count rounds up to
// 16.
struct Book {
  TempDir dir;
  testing_support::BookSpec recipe = testing_support::BookSpec::simple("DATA.ABC", "Book", {7, 5});
  records::BookLayout layout = testing_support::write_book(dir.path(), recipe);
  std::filesystem::path path = dir / "DATA.ABC";
  // The page records the file reaches into, the last one perhaps only in part.
  std::int64_t records =
      static_cast<std::int64_t>((std::filesystem::file_size(path) + record_size - 1) / record_size);
};

// Reads first..last and compares every record with what BookFile reads for it.
void expect_range(const Book& book, PageScanner& scanner, std::int64_t first, std::int64_t last) {
  // Each record is compared through a second reader that knows nothing of blocks, so a slip at a
  // block's edge shows as a difference in bytes.
  records::BookFile file(book.path);
  records::PageBuffer expected{};
  scanner.start(first, last);
  std::int64_t m = first;
  for (; scanner.next(); ++m) {
    ASSERT_EQ(scanner.record(), m);
    ASSERT_LE(m, last);
    file.read_page_record(m, expected);
    auto page = scanner.page();
    ASSERT_TRUE(std::equal(page.begin(), page.end(), expected.begin())) << "record " << m;
  }
  // After a full range m stands one past last. For an empty range such as 5..4 the loop does not
  // run, and m stays at first.
  EXPECT_EQ(m, std::max(first, last + 1)) << "records " << first << ".." << last;
  EXPECT_FALSE(scanner.next());
}

TEST(PageScanner, ReadsEveryRecordOfARangeAsTheBookFileDoes) {
  Book book;
  const std::int64_t end = book.records, pages = book.layout.page_base;
  ASSERT_GT(end, 12);
  struct Range {
    // In bytes, not records. Sizes that are no multiple of a record, or smaller than one, are
    // among the cases.
    std::size_t block_size;
    std::int64_t first, last;
  };
  const Range ranges[] = {
      {record_size, 1, end + 3},                 // a record per block
      {2 * record_size + 100, 1, end + 3},       // two per block, the rest of the size unused
      {3 * record_size, 2, end + 2},             // ranges that start and end inside blocks
      {5 * record_size, pages + 1, pages + 12},  // the book's pages
      {PageScanner::default_block_size, 1, end + 5},
      {2 * record_size, end - 1, end + 4},    // partly beyond the end of the file
      {2 * record_size, end + 10, end + 13},  // wholly beyond it
      {1, 4, 4},                              // less than a record is one
      {7 * record_size, 5, 4},                // empty
  };
  for (const Range& r : ranges) {
    PageScanner scanner(book.path, r.block_size);
    expect_range(book, scanner, r.first, r.last);
  }
}

TEST(PageScanner, ANewRangeForgetsTheBlockOfTheOldOne) {
  Book book;
  PageScanner scanner(book.path, 4 * record_size);
  scanner.start(3, book.records);
  // Five steps from record 3 leave the scanner at record 7, so the range 4..6 that follows has to
  // go back.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(scanner.next());
  expect_range(book, scanner, 4, 6);  // inside the block read last
  expect_range(book, scanner, 1, book.records + 1);
  expect_range(book, scanner, book.records, book.records + 9);
  expect_range(book, scanner, 2, 9);  // after the end was reached
}

TEST(PageScanner, RecordsBeyondTheEndAreZeros) {
  Book book;
  PageScanner scanner(book.path, 3 * record_size);
  // The file reaches into 16 page records, so this asks for 17..23: seven records, each given as
  // zeros instead of ending the scan.
  scanner.start(book.records + 1, book.records + 7);
  int count = 0;
  while (scanner.next()) {
    auto page = scanner.page();
    EXPECT_TRUE(std::all_of(page.begin(), page.end(), [](unsigned char c) { return c == 0; }));
    ++count;
  }
  EXPECT_EQ(count, 7);
}

TEST(PageScanner, GivesTheLinesOfEachPageToTheMatcher) {
  Book book;
  PageScanner scanner(book.path, 2 * record_size);
  const scan::LineMatcher matcher("PAGE 3 LINE 7");
  std::vector<std::pair<std::int64_t, scan::LineMask>> found;
  scanner.start(1, book.records);
  while (scanner.next())
    if (scan::LineMask lines = matcher.match(scanner.lines()))
      found.emplace_back(scanner.record(), lines);
  const std::vector<std::pair<std::int64_t, scan::LineMask>> expected = {
      {testing_support::page_record_of(book.recipe, book.layout, 1, 3), 1u << 6},
      {testing_support::page_record_of(book.recipe, book.layout, 2, 3), 1u << 6}};
  EXPECT_EQ(found, expected);
}

TEST(PageScanner, CountsOnlyWholeRecordsOfTheFile) {
  TempDir dir;
  const std::filesystem::path path = dir / "DATA.ABC";
  // The last case has 3 * 1200 + 700 = 4300 bytes, which hold three whole records; the 700 bytes
  // left over do not count.
  const std::pair<std::size_t, std::int64_t> cases[] = {
      // file length, whole page records
      {0, 0},
      {record_size - 1, 0},
      {record_size, 1},
      {3 * record_size + 700, 3},  // a damaged tail is no record
  };
  for (const auto& [length, records] : cases) {
    dir.write_file("DATA.ABC", std::string(length, 'x'));
    EXPECT_EQ(PageScanner(path).records_in_file(), records) << length << " bytes";
  }
  // The count is the file's as it is now, not as it was when the scanner opened it.
  PageScanner scanner(path);
  // The scanner was opened on the 4300 bytes left by the last case. The file now grows to 6000
  // bytes, and the count must follow.
  std::filesystem::resize_file(path, 5 * record_size);
  EXPECT_EQ(scanner.records_in_file(), 5);
}

// Turns the outcome into one number, with 0 for no failure. Exceptions of other types pass through
// and fail the test.
int failure_number(const std::function<void()>& action) {
  try {
    action();
  } catch (const os::Failure& f) {
    return f.number();
  }
  return 0;
}

TEST(PageScanner, Failures) {
  Book book;
  // Opening a FIFO for reading normally blocks until a writer appears, so a scanner that opened it
  // that way would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo((book.dir / "PIPE.ABC").c_str(), 0600), 0);
  std::filesystem::create_directory(book.dir / "DIR.ABC");
  struct Case {
    const char* what;
    std::function<void()> action;
    int number;
  };
  // INT64_MAX / 1000 records of 1200 bytes each go past the largest 64-bit offset, so start() must
  // refuse before it multiplies. The range -5..-6 is accepted although both numbers are below 1,
  // because it holds no records.
  const Case cases[] = {
      {"missing file", [&] { PageScanner scanner(book.dir / "NONE.ABC"); }, 53},
      {"a FIFO is not opened (nor waited for)", [&] { PageScanner scanner(book.dir / "PIPE.ABC"); },
       75},
      {"a directory", [&] { PageScanner scanner(book.dir / "DIR.ABC"); }, 75},
      {"record 0", [&] { PageScanner(book.path).start(0, 3); }, 63},
      {"a record no offset reaches", [&] { PageScanner(book.path).start(1, INT64_MAX / 1000); },
       63},
      {"an empty range is never wrong", [&] { PageScanner(book.path).start(-5, -6); }, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(failure_number(c.action), c.number) << c.what;
}

}  // namespace

}  // namespace page_scanner_test
