#pragma once
// Going through the chapters of a book file in order. Chapter c (from 1) is directory record
// chapter_base + c; its pages are page records F+1 .. L, F being its first_page_before and L
// its last_page. Counts and page numbers from a damaged book are bounded by what the file can
// hold, as the reader's lists bound them.
//
//   records::DirectoryBuffer record{};
//   records::ChapterWalk chapters(file, trailer, record);
//   while (chapters.next()) use(chapters.position(), chapters.chapter(), chapters.pages());
//
// Each chapter record is read once, into the buffer the caller names: the reader's directory
// buffer where the current chapter's record is to be found there, a buffer of the caller's own
// where that record must stay as it is. The records are read from the file in runs of up to 64
// (one read for a book of few chapters), each copied into the buffer as the walk reaches it.
#include <cstdint>
#include <vector>

#include "records/book_records.hpp"

namespace records {

// Page records first..last; none when last < first.
struct PageRange {
  std::int64_t first = 1;
  std::int64_t last = 0;

  bool empty() const { return last < first; }
  std::int64_t count() const { return empty() ? 0 : last - first + 1; }
  bool operator==(const PageRange&) const = default;
};

class ChapterWalk {
 public:
  // What a chapter whose record number is below 1 (a damaged chapter base) is.
  enum class BeforeFile {
    blank,    // a record of zeros, not read: a chapter without title or pages
    failure,  // Failure 63, as the read of such a record is
  };

  // The chapters the trailer lists, as many as bounded_chapter_count lets the file hold. The
  // trailer's numbers are taken here, so `record` may be the buffer the trailer is in.
  ChapterWalk(const BookFile& file, const ConstTrailerRecord& trailer, DirectoryBuffer& record,
              BeforeFile before_file = BeforeFile::blank);
  // Chapters 1..chapter_count of a book whose chapter c is record chapter_base + c, with a
  // count the caller has bounded (the chapter list of the open book, a stricter test).
  ChapterWalk(const BookFile& file, std::int64_t chapter_base, std::int32_t chapter_count,
              DirectoryBuffer& record, BeforeFile before_file = BeforeFile::blank);

  std::int32_t chapter_count() const { return chapter_count_; }
  // The page records the file holds whole (its length when the walk was made).
  std::int64_t page_records_in_file() const { return page_records_; }

  // Makes chapter c the one the next call of next() reads; the chapters before it are passed
  // over unread.
  void start_at(std::int32_t c);
  // Reads the next chapter's record into the caller's buffer; false after the last chapter.
  // Failures are os::Failure.
  bool next();

  // The current chapter, after next() gave true.
  std::int32_t position() const { return position_; }
  std::int64_t record_number() const { return chapter_base_ + position_; }
  // False for a record before the file, which reads as zeros (BeforeFile::blank).
  bool in_file() const { return record_number() >= 1; }
  ConstChapterRecord chapter() const { return ConstChapterRecord(*record_); }
  // The record's page count bounded as bounded_page_count bounds it.
  std::int32_t page_count() const;
  // Page records F+1 .. L, no more of them than the file holds. On a damaged record the range
  // may begin before the first record (F below 0) or run past the end of the file, where
  // records read as zeros.
  PageRange pages() const;
  // Page records F+1 .. L cut to the records of the file, 1 .. page_records_in_file().
  PageRange pages_in_file() const;

 private:
  const BookFile& file_;
  DirectoryBuffer* record_;
  BeforeFile before_file_;
  std::uint64_t file_length_;
  std::int64_t page_records_;
  std::int64_t chapter_base_;
  std::int32_t chapter_count_;
  std::int32_t position_ = 0;
  // The run of chapter records read last: records run_first_ .. run_first_ + run_count_ - 1.
  std::vector<unsigned char> run_;
  std::int64_t run_first_ = 0, run_count_ = 0;
};

}  // namespace records
