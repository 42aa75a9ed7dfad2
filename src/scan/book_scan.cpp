/*
 * Runs a text search over a book's chapters and reports to a sink. BookScan::run walks the chapter
 * records, starts the page scanner on each chapter's range, asks the sink before each page is read
 * and gives it the matched lines afterwards. A false from either call ends the scan at that page.
 */
#include "scan/book_scan.hpp"

#include "records/chapter_walk.hpp"

namespace scan {

const std::array<unsigned char, records::page_record_size> unkept_page{};

bool ScanSink::pages_without_match(std::int64_t first, std::int64_t last,
                                   std::int64_t first_index, std::int64_t& stopped_at) {
  for (std::int64_t p = first; p <= last; ++p) {
    // Set before the sink is asked, so that it names the page refused.
    stopped_at = p;
    if (!before_page(p, first_index + (p - first))) return false;
    if (!page_matched(p, PageRecordBytes(unkept_page.data(), unkept_page.size()), 0)) return false;
  }
  return true;
}

BookScan::BookScan(const std::filesystem::path& path, std::int64_t chapter_base,
                   std::int32_t chapter_count, records::DirectoryBuffer& chapter_record)
    : book_(path),
      pages_(path),
      chapter_base_(chapter_base),
      chapter_count_(chapter_count),
      chapter_record_(chapter_record) {}

ScanEnd BookScan::run(int first_chapter, const LineMatcher& matcher, ScanSink& sink) {
  records::ChapterWalk chapters(book_, chapter_base_, chapter_count_, chapter_record_,
                                records::ChapterWalk::BeforeFile::failure);
  chapters.start_at(first_chapter);
  while (chapters.next()) {
    const records::ConstChapterRecord chapter = chapters.chapter();
    const std::int64_t first_page_before = chapter.first_page_before();
    // The chapter's pages, bounded by what the book file can hold.
    std::int64_t count = chapters.pages().count();
    sink.begin_chapter(chapters.position(), chapter, count);
    // Page records count from 1: with 20 pages before the chapter, its first page is record 21,
    // index 1.
    const std::int64_t first_page = first_page_before + 1;
    if (first_page < 1) count = 0;  // a damaged chapter before the first record: no pages
    if (count > 0) pages_.start(first_page, first_page_before + count);
    for (std::int64_t p = first_page; p <= first_page_before + count; ++p) {
      if (!sink.before_page(p, p - first_page_before)) return {true, p};
      // The result can go unused: start() was given the very range this loop covers.
      pages_.next();
      if (!sink.page_matched(p, pages_.page(), matcher.match(pages_.lines()))) return {true, p};
    }
  }
  return {};
}

}  // namespace scan
