#pragma once
// The position service: every way the reader is moved and the page on display is shown. Book
// list, search, links, marks, return points, the overview and the install move the reader only
// through these operations: open_book, open_chapter, show_page, draw_page_lines and the two
// that save and restore a reading position as a location record, capture_location and
// go_to_location. A book found changed at a page display is told to the book_changed notice,
// on which the books are read afresh.
#include <cstdint>
#include <string>
#include <string_view>

#include "records/book_records.hpp"
#include "records/footnote_record.hpp"
#include "records/location_record.hpp"

namespace core {
struct Core;
}

namespace reader {

class Position {
 public:
  explicit Position(core::Core& core);

  // Makes book b (1..max_books, its place in the book list + 1) the open book: its companion
  // files, its footnote and comment switches, its chapter list; tells the book_opened notice.
  void open_book(int b);
  // The position (1..max_books) of the book file `name` in the books discovery found,
  // compared exactly; 0 when that book is not installed.
  int installed_book_position(const std::string& name) const;
  // open_book, then its first chapter at its first page.
  void open_book_at_first_page(int b);
  // The same for the book discovery has just tested, `checked`, when it is book b: its open
  // file gives the chapter record, and what the test read gives the trailer and the first page,
  // so the first screen opens and reads nothing twice. The file stays the caller's.
  void open_book_at_first_page(int b, const records::CheckedBook& checked);
  // Makes chapter c (chapter-list position from 1) current and fills the page list.
  void open_chapter(int c);
  // Shows page record r of the open book.
  void show_page(std::int64_t r);
  // The page list's selected entry shown: show_page of first_page_before + index + 1.
  void show_selected_page();
  // The next entry of the page list (the last one stays) shown.
  void next_page();
  // The next entry of the chapter list selected, the first after the last.
  void select_next_chapter();
  // Refreshes the 18 text lines and the footnote label from the page buffer and the footnote
  // pane.
  void draw_page_lines();
  // Draws the page lines again (unless the footnote pane is open) and highlights the marked
  // line; selecting a line tells the line_selected notice, which opens its object link.
  void select_line();
  // The X key and "&Footnote Tog": the footnote pane over the last three lines, or the page
  // again; only when the book has a footnote file.
  void toggle_footnote_pane();

  // The position in `location` (chapter, page, scroll values, line marker) made the reader's.
  void go_to_location(const records::LocationBuffer& location);
  // The reader's position written into `location`; its name and reserved fields stay as they
  // are. Nothing when the chapter has no pages.
  void capture_location(records::LocationBuffer& location);

  // Reads chapter c's record into the directory buffer; gives its page count, bounded by what
  // the book file can hold.
  std::int32_t read_chapter_record(int c);
  // The current chapter's record, from the directory buffer.
  std::int32_t first_page_before() const;
  std::int32_t last_page() const;
  std::int32_t page_count() const;

  // Footnote record n (from 1) of the open book into the footnote buffer; a missing file or a
  // record beyond its end reads as an empty footnote.
  records::ConstFootnoteRecord read_footnote(std::int64_t n);
  // Comment record r of the comment file in use into the page buffer. A missing file, a record
  // number below 1 and a record beyond the file's end read as an empty record (number 0, blank
  // lines).
  void read_comment_record(std::int64_t r);

 private:
  // The book discovery has just tested, while open_book_at_first_page shows it and it is the
  // open book; else null, and the open book's file is opened afresh by name at each reading (a
  // book replaced on the disk is then the new file).
  const records::CheckedBook* checked_book() const;

  core::Core& core_;
  const records::CheckedBook* checked_ = nullptr;
};

}  // namespace reader
