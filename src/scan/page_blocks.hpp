#pragma once
// A book's scan laid out as blocks of pages, for scanning them on several threads: the chapters
// as the book scan goes through them (the same walk, the same bounds on a damaged book), each
// chapter's pages cut into runs of at most a given number. The blocks are in page order, so what
// they find, taken block by block, is in the order the scan on the screen finds it.
#include <cstdint>
#include <vector>

#include "records/book_records.hpp"

namespace scan {

struct PageBlock {
  std::int32_t chapter = 0;           // from 1
  std::int64_t first_page_before = 0; // the chapter's: page record p is its (p - this)-th page
  std::int64_t first = 1, last = 0;   // page records

  std::int64_t index_of(std::int64_t p) const { return p - first_page_before; }
};

// 256 records, 300 KB: small enough that a book of a few thousand pages keeps every core busy,
// large enough that handing a block over costs nothing beside reading it.
inline constexpr std::int64_t default_block_pages = 256;

struct BookLayout {
  std::vector<PageBlock> blocks;
  // Each chapter's pages (within what the file holds), for chapters 1..count.
  std::vector<std::int64_t> chapter_pages;
};

// The blocks of chapters 1..chapter_count of the book, whose chapter c is directory record
// chapter_base + c. Failures reading a chapter record are os::Failure (Failure 63 for a chapter
// before the file, as in the scan on the screen).
BookLayout lay_out_pages(const records::BookFile& file, std::int64_t chapter_base,
                         std::int32_t chapter_count, std::int64_t block_pages = default_block_pages);

}  // namespace scan
