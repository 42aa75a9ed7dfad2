#pragma once
// The overview: a bar chart of the open book drawn over the page area in Picture2 of the reader
// window. Each column is a chapter and its bar is as tall as the chapter is long beside the
// longest one; the book marks (█), the return points (►) and the present position (◘) stand in
// their chapter's column at the height of their page. A click goes to a mark, a return point or
// into a chapter; the arrow and paging keys scroll a book of more than 60 chapters; any other
// key closes the chart and shows the page again.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/location_record.hpp"

namespace annotations {
class Marks;
}
namespace core {
struct Core;
}

namespace screens {

class Overview {
 public:
  static constexpr int wide_columns = 78;
  static constexpr int narrow_columns = 60;
  // More chapters than the narrow chart has columns: the wide chart, and scrolling.
  static constexpr int narrow_limit = 60;
  // The chart's rows: the title, the counts, the range, then the bars in rows 3..17.
  static constexpr int first_bar_row = 3;
  static constexpr int last_row = 17;

  Overview(core::Core& core, annotations::Marks& marks);

  // Draws the chart and gives it the focus.
  void draw_overview();
  // A book was opened (the book_opened notice): the chart starts at its first chapter, and
  // its layout is decided anew.
  void book_opened();

  int overview_scroll() const { return overview_scroll_; }
  int overview_columns() const { return overview_columns_; }

 private:
  // What the chart shows of the book file: read in one pass over the chapter records.
  struct BookFacts {
    std::string title;
    std::int32_t total_pages = 0;
    std::vector<std::int32_t> page_counts;  // chapter 1 first
    std::int32_t longest = 0;
  };
  BookFacts read_book_facts() const;
  int chapter_count() const { return static_cast<int>(book_.page_counts.size()); }
  void place_picture();
  void draw_chart();
  // What the chart shows of the open book's mark file: how many records it holds, the grid
  // cells that hold a mark, and whether the file is empty (0 bytes).
  struct MarkCells {
    std::int64_t count = 0;
    std::vector<bool> cells;  // row by row, kGridWidth cells a row
    bool empty_file = false;
  };
  MarkCells read_marks() const;
  void draw_marks(const MarkCells& marks);
  void draw_at(double column, double row, unsigned char glyph);
  // The open book's mark file of the active kind, opened for reading (none when there is none).
  std::optional<records::LocationReader> read_mark_file() const;

  void key_down(int& code);
  // Closes the chart and shows the page that was on display when it opened.
  void close_overview();
  void click(int x, int y);
  bool go_to_clicked_mark(int x, int y);
  bool go_to_clicked_return_point(int x, int y);
  void jump_into_chapter(int x, int y);

  core::Core& core_;
  annotations::Marks& marks_;
  BookFacts book_;
  int overview_scroll_ = 0;
  bool overview_ready_ = false;
  int overview_columns_ = narrow_columns;
  int saved_page_index_ = 0;
};

}  // namespace screens
