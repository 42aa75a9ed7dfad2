#pragma once
// A book's scan laid out as blocks of pages, for scanning them on several threads: the chapters
// as the book scan goes through them (the same walk, the same bounds on a damaged book), each
// chapter's pages cut into runs of at most a given number. The blocks are in page order, so what
// they find, taken block by block, is in the order the scan on the screen finds it.
#include <cstdint>
#include <vector>

#include "records/book_records.hpp"

namespace scan {

// One chapter's pages: page records first_page_before + 1 .. first_page_before + pages.
struct ChapterPages {
  std::int32_t chapter = 0;  // from 1
  std::int64_t first_page_before = 0;
  std::int64_t pages = 0;  // within what the file holds; none for a damaged chapter
};

struct PageBlock {
  std::int32_t chapter = 0;           // from 1
  std::int64_t first_page_before = 0; // the chapter's: page record p is its (p - this)-th page
  std::int64_t first = 1, last = 0;   // page records

  std::int64_t index_of(std::int64_t p) const { return p - first_page_before; }
};

// Chapters 1..chapter_count of the book, whose chapter c is directory record chapter_base + c.
// Failures reading a chapter record are os::Failure (Failure 63 for a chapter before the file,
// as in the scan on the screen).
std::vector<ChapterPages> lay_out_chapters(const records::BookFile& file,
                                           std::int64_t chapter_base, std::int32_t chapter_count);

// The chapters' pages in blocks of at most block_pages (at least 1), in page order.
std::vector<PageBlock> page_blocks(const std::vector<ChapterPages>& chapters,
                                   std::int64_t block_pages);

}  // namespace scan
