/*
 * Reads a whole book into plain strings that outlive the file and its buffers. The trailer is read
 * first, because the chapter walk and the list labels are both made from it; the walk then gives
 * each chapter's place, from which its pages are fetched one record at a time.
 */
#include "support/book_pages.hpp"

#include <cstdint>

#include "records/book_records.hpp"
#include "records/chapter_walk.hpp"

namespace testing_support {

BookPages read_book_pages(const std::filesystem::path& path) {
  BookPages book;
  records::BookFile file(path);
  records::DirectoryBuffer trailer_bytes{};
  file.read_trailer(trailer_bytes);
  records::ConstTrailerRecord trailer(trailer_bytes);
  book.file_name = trailer.file_name();
  book.title = trailer.book_title();
  book.title_line = trailer.title_line();
  records::DirectoryBuffer chapter_bytes{};
  records::ChapterWalk chapters(file, trailer, chapter_bytes,
                                records::ChapterWalk::BeforeFile::failure);
  book.labels = records::chapter_list_labels(trailer.chapter_codes(), chapters.chapter_count());
  while (chapters.next()) {
    const records::ConstChapterRecord chapter = chapters.chapter();
    book.titles.emplace_back(chapter.chapter_title());
    auto& pages = book.pages.emplace_back();
    // first_page_before is the record number ahead of the chapter's first page, so i starts at 1:
    // a value of 3 makes record 4 the first page read.
    for (std::int32_t i = 1; i <= chapters.page_count(); ++i) {
      records::PageBuffer page{};
      file.read_page_record(chapter.first_page_before() + i, page);
      auto& lines = pages.emplace_back();
      for (int k = 1; k <= records::lines_per_page; ++k)
        lines.emplace_back(records::ConstPageRecord(page).line(k));
    }
  }
  return book;
}

}  // namespace testing_support
