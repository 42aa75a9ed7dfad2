/*
 * Walks a book's chapter records into page ranges, one per chapter reached, then cuts each range
 * into blocks that never cross into another chapter.
 */
#include "scan/page_blocks.hpp"

#include <algorithm>

#include "records/chapter_walk.hpp"

namespace scan {

std::vector<ChapterPages> lay_out_chapters(const records::BookFile& file,
                                           std::int64_t chapter_base, std::int32_t chapter_count) {
  std::vector<ChapterPages> layout;
  records::DirectoryBuffer record{};
  records::ChapterWalk chapters(file, chapter_base, chapter_count, record,
                                records::ChapterWalk::BeforeFile::failure);
  while (chapters.next()) {
    const std::int64_t first_page_before = chapters.chapter().first_page_before();
    std::int64_t count = chapters.pages().count();
    // A damaged chapter that would begin before the first record has no pages.
    if (first_page_before + 1 < 1) count = 0;
    // A chapter left with no pages still gets its entry; page_blocks makes no block of it.
    layout.push_back({chapters.position(), first_page_before, count});
  }
  return layout;
}

std::vector<PageBlock> page_blocks(const std::vector<ChapterPages>& chapters,
                                   std::int64_t block_pages) {
  // A step of 0 or less would keep the inner loop from ever passing last.
  block_pages = std::max<std::int64_t>(block_pages, 1);
  std::vector<PageBlock> blocks;
  for (const ChapterPages& c : chapters) {
    const std::int64_t last = c.first_page_before + c.pages;
    // With first_page_before 10, 5 pages and block_pages 2, the blocks are 11-12, 13-14 and 15-15,
    // the last cut short by min.
    for (std::int64_t first = c.first_page_before + 1; first <= last; first += block_pages)
      blocks.push_back({c.chapter, c.first_page_before, first, std::min(last, first + block_pages - 1)});
  }
  return blocks;
}

}  // namespace scan
