#include "scan/page_blocks.hpp"

#include <algorithm>

#include "records/chapter_walk.hpp"

namespace scan {

BookLayout lay_out_pages(const records::BookFile& file, std::int64_t chapter_base,
                         std::int32_t chapter_count, std::int64_t block_pages) {
  block_pages = std::max<std::int64_t>(block_pages, 1);
  BookLayout layout;
  records::DirectoryBuffer record{};
  records::ChapterWalk chapters(file, chapter_base, chapter_count, record,
                                records::ChapterWalk::BeforeFile::failure);
  while (chapters.next()) {
    const std::int64_t first_page_before = chapters.chapter().first_page_before();
    std::int64_t count = chapters.pages().count();
    // A damaged chapter that would begin before the first record has no pages.
    if (first_page_before + 1 < 1) count = 0;
    layout.chapter_pages.push_back(count);
    const std::int64_t last = first_page_before + count;
    for (std::int64_t first = first_page_before + 1; first <= last; first += block_pages)
      layout.blocks.push_back(
          {chapters.position(), first_page_before, first, std::min(last, first + block_pages - 1)});
  }
  return layout;
}

}  // namespace scan
