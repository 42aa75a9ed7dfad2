/*
 * Steps through chapter records one at a time while fetching them from disk in runs. next()
 * advances position_, refills run_ when the wanted record lies outside it, and copies that record
 * into the caller's buffer. The page methods decode that buffer afresh on each call, so their
 * results hold only while it still has the current chapter's record.
 */
#include "records/chapter_walk.hpp"

#include <algorithm>

namespace records {

ChapterWalk::ChapterWalk(const BookFile& file, const ConstTrailerRecord& trailer,
                         DirectoryBuffer& record, BeforeFile before_file)
    : ChapterWalk(file, trailer.chapter_base(), 0, record, before_file) {
  // Bounded by the same length of the file as the pages are.
  chapter_count_ = bounded_chapter_count(trailer, file_length_);
}

ChapterWalk::ChapterWalk(const BookFile& file, std::int64_t chapter_base,
                         std::int32_t chapter_count, DirectoryBuffer& record,
                         BeforeFile before_file)
    : file_(file),
      record_(&record),
      before_file_(before_file),
      file_length_(file.length()),
      page_records_(static_cast<std::int64_t>(file_length_ / page_record_size)),
      chapter_base_(chapter_base),
      chapter_count_(std::max<std::int32_t>(chapter_count, 0)) {}

void ChapterWalk::start_at(std::int32_t c) {
  // Leaves position_ one short of the wanted chapter, since next() advances first. With 5
  // chapters, start_at(3) stores 2, and start_at(9) stores 5, so next() gives false at once.
  position_ = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(c, 1, static_cast<std::int64_t>(chapter_count_) + 1) - 1);
}

bool ChapterWalk::next() {
  if (position_ >= chapter_count_) return false;
  ++position_;
  if (!in_file()) {
    if (before_file_ == BeforeFile::blank)
      record_->fill(0);
    else
      file_.read_directory_record(record_number(), *record_);  // Failure 63
    return true;
  }
  const std::int64_t n = record_number();
  // run_count_ starts at 0, so the first call always reads; a start_at() that leaves the run also
  // lands here.
  if (n < run_first_ || n >= run_first_ + run_count_) {
    constexpr std::int64_t kRunRecords = 64;
    run_first_ = n;
    // Counts from the current chapter to the last: at chapter 65 of 100 the run is 36 records.
    run_count_ = std::min<std::int64_t>(kRunRecords, chapter_count_ - position_ + 1);
    run_.resize(static_cast<std::size_t>(run_count_) * directory_record_size);
    file_.read_directory_run(n, run_);
  }
  std::copy_n(run_.begin() + (n - run_first_) * static_cast<std::int64_t>(directory_record_size),
              directory_record_size, record_->begin());
  return true;
}

std::int32_t ChapterWalk::page_count() const {
  return bounded_page_count(chapter(), file_length_);
}

PageRange ChapterWalk::pages() const {
  const std::int64_t first_page_before = chapter().first_page_before();
  const std::int64_t count =
      std::clamp<std::int64_t>(chapter().last_page() - first_page_before, 0, page_records_);
  // F = 10 and L = 15 give 11..15; L below F gives 11..10, which is empty.
  return {first_page_before + 1, first_page_before + count};
}

PageRange ChapterWalk::pages_in_file() const {
  return {std::max<std::int64_t>(chapter().first_page_before(), 0) + 1,
          std::min<std::int64_t>(chapter().last_page(), page_records_)};
}

}  // namespace records
