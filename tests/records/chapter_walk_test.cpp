/*
 * Tests a walk over the chapter records of a book, above all what it reports when the trailer or a
 * chapter record claims things the file cannot hold. A small sound book is written, fields in a
 * copy of its bytes are overwritten, and the copy is saved before a BookFile opens it. The walk is
 * given a chapter base and count, mostly from the trailer, and next() reads one chapter record at
 * a time into a buffer the caller supplies. What it reports is copied into plain values after each
 * step and compared with a list.
 */
#include "records/chapter_walk.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "os/failure.hpp"
#include "support/book_builder.hpp"
#include "support/temp_dir.hpp"

namespace chapter_walk_test {

namespace {

using records::ChapterWalk;
using records::PageRange;
using testing_support::TempDir;

// What the walk gives for one chapter.
struct Seen {
  std::int32_t position = 0;
  // False for a chapter whose directory record number is below 1; the walk then still counts the
  // chapter but shows it as a record of zeros.
  bool in_file = false;
  std::string title;
  std::int32_t page_count = 0;
  // The page records the chapter covers, and the part of them that lies in the file. A last below
  // first means no pages: a record of zeros gives {1, 0} for both.
  PageRange pages, pages_in_file;
  bool operator==(const Seen&) const = default;
};

// GoogleTest finds this function by the type of its argument, so it has to stay in the namespace
// of Seen. Without it a failed comparison would print raw bytes.
void PrintTo(const Seen& s, std::ostream* out) {
  *out << "{" << s.position << (s.in_file ? "" : " before the file") << " \"" << s.title << "\" "
       << s.page_count << " pages " << s.pages.first << ".." << s.pages.last << " in the file "
       << s.pages_in_file.first << ".." << s.pages_in_file.last << "}";
}

// The title is copied into a string because the walk reads each chapter record into the same
// buffer, so a view of it would change with the next step.
Seen seen(const ChapterWalk& walk) {
  return {walk.position(),   walk.in_file(), std::string(walk.chapter().chapter_title()),
          walk.page_count(), walk.pages(),   walk.pages_in_file()};
}

std::vector<Seen> walk_all(ChapterWalk& walk) {
  std::vector<Seen> all;
  while (walk.next()) all.push_back(seen(walk));
  return all;
}

// A book of three chapters of 3, 2 and 4 pages, damaged in place before it is walked: chapters
// in directory records 2..4, pages in page records 4..6, 7..8 and 9..12, the trailer in
// directory record 73; 12 whole page records.
class Book {
 public:
  // The checks here are EXPECT ones because the fatal ASSERT macros return from the function,
  // which a constructor does not allow. They guard the numbers that the cases below use: 12 page
  // records are 72 directory records, and the trailer is number 73.
  Book() {
    const records::BookLayout layout = testing_support::write_book(
        dir.path(), testing_support::BookSpec::simple("DATA.ABC", "Walk", {3, 2, 4}));
    bytes_ = dir.read_file("DATA.ABC");
    EXPECT_EQ(layout.chapter_base, 1);
    EXPECT_EQ(layout.page_base, 3);
    EXPECT_EQ(bytes_.size(), 73 * records::directory_record_size);
  }
  records::TrailerRecord trailer() { return records::TrailerRecord(record(73)); }
  records::ChapterRecord chapter(int c) { return records::ChapterRecord(record(1 + c)); }
  // The changes made through trailer() and chapter() touch only the bytes in memory; a BookFile
  // sees them only if this runs before it is opened.
  void save() const { dir.write_file("DATA.ABC", bytes_); }

  TempDir dir;
  const std::filesystem::path path = dir / "DATA.ABC";

 private:
  // Directory records count from 1, so record 73 starts at byte 72 * 200 = 14400. The views point
  // into bytes_, which must not change its size while one is in use.
  std::span<unsigned char, records::directory_record_size> record(std::int64_t n) {
    return std::span<unsigned char, records::directory_record_size>(
        reinterpret_cast<unsigned char*>(bytes_.data()) +
            static_cast<std::size_t>(n - 1) * records::directory_record_size,
        records::directory_record_size);
  }
  std::string bytes_;
};

// The title of a record of zeros: only blanks are trimmed.
const std::string zeros(records::ChapterRecord::chapter_title_size, '\0');
const Seen chapter_1{1, true, "Chapter 1", 3, {4, 6}, {4, 6}};
const Seen chapter_2{2, true, "Chapter 2", 2, {7, 8}, {7, 8}};
const Seen chapter_3{3, true, "Chapter 3", 4, {9, 12}, {9, 12}};

TEST(ChapterWalk, BoundsWhatADamagedBookClaimsByTheFile) {
  struct Case {
    const char* what;
    std::function<void(Book&)> damage;
    std::int32_t chapters;    // the walk's chapter count
    std::vector<Seen> first;  // its first chapters
  };
  // A chapter lies in directory record base + position. With base -1, chapter 1 falls on record 0,
  // before the file, chapter 2 on record 1, and chapter 3 on record 2, which holds the book's real
  // Chapter 1.
  const Case cases[] = {
      {"a sound book", [](Book&) {}, 3, {chapter_1, chapter_2, chapter_3}},
      {"a trailer claiming more chapters than the file holds",
       [](Book& b) { b.trailer().set_chapter_count(std::numeric_limits<std::int32_t>::max()); },
       73,  // one per directory record; those after the chapter records read as blank ones
       {chapter_1, chapter_2, chapter_3, {4, true, zeros, 0, {1, 0}, {1, 0}}}},
      {"a negative chapter count", [](Book& b) { b.trailer().set_chapter_count(-3); }, 0, {}},
      {"a chapter before the first record",
       [](Book& b) { b.trailer().set_chapter_base(-1); },
       3,
       {{1, false, zeros, 0, {1, 0}, {1, 0}},
        {2, true, zeros, 0, {1, 0}, {1, 0}},  // record 1, unused and blank
        {3, true, "Chapter 1", 3, {4, 6}, {4, 6}}}},
      {"a chapter whose pages run past the end",
       [](Book& b) {
         // Chapter 3 starts after page record 8, so 1008 and 1000 agree with each other but not
         // with a file of 12 page records. The count is held to 12, which gives pages 9..20, and
         // of these only 9..12 are in the file.
         b.chapter(3).set_last_page(1008);
         b.chapter(3).set_page_count(1000);
       },
       3,
       {chapter_1, chapter_2, {3, true, "Chapter 3", 12, {9, 20}, {9, 12}}}},
      {"a chapter whose pages begin before the first record",
       [](Book& b) {
         // Pages start at -5 + 1 = -4 and end at -5 + 11 = 6. A count of 11 is within the 12 page
         // records of the file and stays as it is; only the range in the file is cut, to begin at
         // 1.
         b.chapter(1).set_first_page_before(-5);
         b.chapter(1).set_page_count(11);
       },
       3,
       {{1, true, "Chapter 1", 11, {-4, 6}, {1, 6}}, chapter_2, chapter_3}},
      {"a chapter that ends before it begins",
       [](Book& b) {
         // The negative count becomes 0, so the pages end at 6 + 0 = 6, one before their start at
         // 7. The range in the file ends at the stored last page, 5; both ranges are empty.
         b.chapter(2).set_last_page(5);
         b.chapter(2).set_page_count(-1);
       },
       3,
       {chapter_1, {2, true, "Chapter 2", 0, {7, 6}, {7, 5}}, chapter_3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Book book;
    c.damage(book);
    book.save();
    records::BookFile file(book.path);
    records::DirectoryBuffer trailer_bytes{}, record{};
    file.read_trailer(trailer_bytes);
    ChapterWalk walk(file, records::ConstTrailerRecord(trailer_bytes), record);
    EXPECT_EQ(walk.chapter_count(), c.chapters);
    EXPECT_EQ(walk.page_records_in_file(), 12);
    const std::vector<Seen> all = walk_all(walk);
    // Has to stop the test on a short list, because the next comparison steps c.first.size()
    // elements into it.
    ASSERT_EQ(all.size(), static_cast<std::size_t>(c.chapters));
    EXPECT_EQ(
        std::vector<Seen>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(c.first.size())),
        c.first);
  }
}

TEST(ChapterWalk, ARecordBeforeTheFileIsAFailureWhereTheCallerAsksForOne) {
  Book book;
  book.trailer().set_chapter_base(-1);
  book.save();
  records::BookFile file(book.path);
  records::DirectoryBuffer trailer_bytes{}, record{};
  file.read_trailer(trailer_bytes);
  // A fill that is neither zeros nor book text, so that even a blank record put into the buffer
  // would show below.
  record.fill(0xAA);
  ChapterWalk walk(file, records::ConstTrailerRecord(trailer_bytes), record,
                   ChapterWalk::BeforeFile::failure);
  try {
    walk.next();
    FAIL() << "a record before the file was read";
  } catch (const os::Failure& failure) {
    EXPECT_EQ(failure.number(), 63);
  }
  // The buffer still holds what it held: a caller's current record is not lost.
  EXPECT_EQ(record[0], 0xAA);
  EXPECT_EQ(record[199], 0xAA);
}

TEST(ChapterWalk, ReadsEachRecordIntoTheBufferTheCallerNames) {
  Book book;
  book.save();
  records::BookFile file(book.path);
  // The trailer and the chapter records in one buffer, as the outputs keep them.
  records::DirectoryBuffer shared{};
  file.read_trailer(shared);
  // The first next() overwrites the trailer in this buffer, so the walk must have taken the
  // chapter base and count from it by then.
  ChapterWalk walk(file, records::ConstTrailerRecord(shared), shared);
  EXPECT_EQ(walk_all(walk), (std::vector<Seen>{chapter_1, chapter_2, chapter_3}));
  // Chapter 3 is directory record 1 + 3 = 4. The last next(), which returns false, must leave that
  // record in the buffer.
  records::DirectoryBuffer last{};
  file.read_directory_record(4, last);
  EXPECT_EQ(shared, last);
}

TEST(ChapterWalk, StartsAtTheChapterAsked) {
  Book book;
  book.save();
  records::BookFile file(book.path);
  records::DirectoryBuffer record{};
  const std::pair<std::int32_t, std::vector<Seen>> cases[] = {
      {0, {chapter_1, chapter_2, chapter_3}},
      {1, {chapter_1, chapter_2, chapter_3}},
      {3, {chapter_3}},
      {4, {}},
  };
  for (const auto& [first, expected] : cases) {
    // A chapter base and count as the open book keeps them.
    ChapterWalk walk(file, 1, 3, record);
    // Positions count from 1. A start of 0 is taken as 1, and a start past the count of 3 gives an
    // empty walk.
    walk.start_at(first);
    EXPECT_EQ(walk_all(walk), expected) << "from chapter " << first;
  }
  // The book has three chapters, but a count of 2 given by the caller ends the walk after the
  // second.
  ChapterWalk two(file, 1, 2, record);
  EXPECT_EQ(walk_all(two), (std::vector<Seen>{chapter_1, chapter_2}));
}

}  // namespace

}  // namespace chapter_walk_test
