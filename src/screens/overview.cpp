#include "screens/overview.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "annotations/marker_list.hpp"
#include "annotations/marks.hpp"
#include "core/core.hpp"
#include "core/failure_trap.hpp"
#include "core/notices.hpp"
#include "core/state.hpp"
#include "forms/control.hpp"
#include "forms/keys.hpp"
#include "forms/ui.hpp"
#include "os/directory.hpp"
#include "os/record_file.hpp"
#include "reader/position.hpp"
#include "reader/reader_window.hpp"
#include "reader/return_points.hpp"
#include "records/chapter_walk.hpp"
#include "records/location_record.hpp"
#include "text/number_text.hpp"
#include "text/numbers.hpp"

namespace screens {
namespace {

constexpr unsigned char kLine = 196;     // ─
constexpr unsigned char kBar = 178;      // ▓
constexpr unsigned char kMark = 219;     // █
constexpr unsigned char kReturn = 16;    // ►
constexpr unsigned char kCurrent = 8;    // ◘
constexpr int kHidden = 18;              // the row below the chart
constexpr int kGridWidth = 78;

std::string glyph(unsigned char c) { return std::string(1, static_cast<char>(c)); }

std::string legend() {
  return glyph(kCurrent) + " = Current Loc     " + glyph(kMark) + " = Book Mark     " +
         glyph(kReturn) + " = Return Mark";
}

// The row of page index i (from 0) of a chapter in a book whose longest chapter has `longest`
// pages: the last page of the longest chapter is row 3, the first pages of a chapter map to
// row 18, below the last row shown. A book without pages gives row 18.
double overview_row(double page_index, std::int32_t longest) {
  if (longest <= 0) return kHidden;
  double p = std::trunc(100.0 * (page_index + 1) / longest);
  return 3 + std::trunc(15.0 * (100 - p) / 100);
}

// The top row of a chapter's bar; 18 (no bar) for a chapter below 1 % of the longest.
int bar_top(std::int32_t page_count, std::int32_t longest) {
  if (longest <= 0) return kHidden;
  double pct = std::floor(100.0 * page_count / longest);
  return static_cast<int>(std::clamp(3 + std::floor(15.0 * (100 - pct) / 100), 3.0, 18.0));
}

// The page index a click at row y of a chapter's column points at, before it is fitted into
// the chapter.
double clicked_page_index(int y, std::int32_t page_count, std::int32_t longest) {
  if (longest <= 0) return 0;
  double steps = std::floor(static_cast<double>(page_count) / longest * 15) + 1;
  return text::round_half_even((18 - y) * static_cast<double>(page_count) / steps);
}

// Row 1 of the chart.
std::string counts_line(std::int32_t chapters, std::int32_t pages, std::int64_t marks,
                        int returns, int returns_here) {
  const std::string arrow = glyph(kLine) + glyph(kReturn);
  return "Chapters " + arrow + text::number_item(chapters) + " Pages " + arrow +
         text::number_item(pages) + " Marks " + arrow + text::number_item(static_cast<double>(marks)) +
         " Returns-" + glyph(kReturn) + text::number_text(returns) + " -" +
         text::number_text(returns_here);
}

}  // namespace

Overview::Overview(core::Core& core, annotations::Marks& marks) : core_(core), marks_(marks) {
  forms::PictureBox& picture = core_.window.overview_picture();
  picture.on_key_down = [this](int& code, int) {
    core::trapped(core::location::overview, [&] { key_down(code); });
  };
  picture.on_mouse_down = [this](int, int, int x, int y) {
    core::trapped(core::location::overview, [&] { click(x, y); });
  };
  picture.on_lost_focus = [this] { core_.window.show_reading_status(); };
  core::Notices& notices = core_.notices;
  notices.book_opened.subscribe([this] { book_opened(); });
  notices.overview_requested.subscribe([this] { draw_overview(); });
  // A click on the title line over the chart goes to a book mark.
  notices.title_clicked_over_overview.subscribe([this] { marks_.go_to_book_mark(); });
}

void Overview::book_opened() {
  overview_scroll_ = 0;
  overview_ready_ = false;
}

// ---------------------------------------------------------------- drawing

Overview::BookFacts Overview::read_book_facts() const {
  records::BookFile file(core_.directory.resolve_inside(core_.state.book.current_book_file));
  // Local buffers: the directory buffer keeps the current chapter's record.
  records::DirectoryBuffer trailer_buffer{};
  file.read_trailer(trailer_buffer);
  records::ConstTrailerRecord trailer(trailer_buffer);
  BookFacts facts;
  facts.title = std::string(trailer.book_title());
  facts.total_pages = trailer.total_pages();
  records::DirectoryBuffer record{};
  // A record before the file reads as a chapter without pages.
  records::ChapterWalk chapters(file, trailer, record);
  facts.page_counts.reserve(static_cast<std::size_t>(chapters.chapter_count()));
  while (chapters.next()) {
    const std::int32_t pages = chapters.page_count();
    facts.page_counts.push_back(pages);
    facts.longest = std::max(facts.longest, pages);
  }
  return facts;
}

void Overview::place_picture() {
  forms::PictureBox& picture = core_.window.overview_picture();
  if (overview_ready_) return;
  overview_ready_ = true;
  bool wide = chapter_count() > narrow_limit;
  overview_columns_ = wide ? wide_columns : narrow_columns;
  picture.left = wide ? 0 : 16;
  picture.width = wide ? 80 : 62;
  picture.visible = true;
  picture.cls();
}

void Overview::draw_overview() {
  core::trapped(core::location::overview, [&] {
    reader::ReaderWindow& window = core_.window;
    // During a search the window is the search's: the chart would leave it half taken apart.
    if (core_.state.search.search_running) return;
    core_.state.navigation.keep_highlights = true;
    saved_page_index_ = window.selected_page();
    book_ = read_book_facts();
    window.clear_for_overview(chapter_count() > narrow_limit);
    place_picture();
    window.overview_picture().visible = true;
    core_.ui.set_focus(window.overview_picture());
    window.set_status_text(legend());
    draw_chart();
    core_.state.navigation.suppress_chapter_mode = true;
  });
}

std::optional<records::LocationReader> Overview::read_mark_file() const {
  std::string file = marks_.mark_file_name();
  if (!core_.directory.file_exists(file)) return std::nullopt;
  return std::optional<records::LocationReader>(std::in_place,
                                                core_.directory.resolve_inside(file));
}

void Overview::draw_at(double column, double row, unsigned char g) {
  if (!(column >= 0 && column < kGridWidth && row >= first_bar_row && row <= last_row)) return;
  core_.window.overview_picture().put_cell(static_cast<int>(column), static_cast<int>(row), g);
}

Overview::MarkCells Overview::read_marks() const {
  MarkCells marks;
  std::optional<records::LocationReader> scan = read_mark_file();
  if (!scan) return marks;
  marks.empty_file = scan->empty_file();
  // The cells are kept, not the records: a mark file of any length costs the grid's size.
  marks.cells.assign(static_cast<std::size_t>(kGridWidth) * (last_row + 1), false);
  while (scan->next()) {
    ++marks.count;
    records::ConstLocationRecord mark = scan->record();
    std::optional<std::int32_t> chapter = text::checked_int(mark.chapter_index());
    if (!chapter) continue;
    double column = static_cast<double>(*chapter) - overview_scroll_;
    double row = overview_row(mark.page_index(), book_.longest);
    if (!(column >= 0 && column < kGridWidth && row >= first_bar_row && row <= last_row)) continue;
    marks.cells[static_cast<std::size_t>(row) * kGridWidth + static_cast<std::size_t>(column)] =
        true;
  }
  return marks;
}

void Overview::draw_marks(const MarkCells& marks) {
  for (std::size_t i = 0; i < marks.cells.size(); ++i)
    if (marks.cells[i])
      draw_at(static_cast<double>(i % kGridWidth), static_cast<double>(i / kGridWidth), kMark);
}

void Overview::draw_chart() {
  reader::ReaderWindow& window = core_.window;
  const std::string& open_book = core_.state.book.current_book_file;
  forms::PictureBox& picture = window.overview_picture();
  // Cleared each time, so a shorter counts line leaves nothing of a longer one behind.
  picture.cls();
  const std::string grid(kGridWidth, static_cast<char>(kLine));
  for (int row = first_bar_row; row <= last_row; ++row) picture.print_at(0, row, grid);

  MarkCells marks = read_marks();
  std::int64_t mark_count = marks.count;

  const reader::ReturnPoints& points = core_.return_points;
  int returns = 0, returns_here = 0;
  for (int p = 1; p <= reader::ReturnPoints::capacity; ++p) {
    if (points.point(p).book_file.empty()) continue;
    ++returns;
    if (points.point(p).book_file == open_book) ++returns_here;
  }

  int n = chapter_count();
  picture.print_at(0, 0, book_.title);
  picture.print_at(0, 1, counts_line(n, book_.total_pages, mark_count, returns, returns_here));
  int last_column_chapter = std::min(overview_columns_ + overview_scroll_, n);
  picture.print_at(0, 2, "[" + text::number_text(overview_scroll_ + 1) + " -" +
                             text::number_text(last_column_chapter) + " ]" +
                             std::string(80, static_cast<char>(kLine)));

  for (int c = 0; c + overview_scroll_ < n && c < kGridWidth; ++c) {
    int top = bar_top(book_.page_counts[static_cast<std::size_t>(c + overview_scroll_)], book_.longest);
    for (int row = last_row; row >= top; --row) picture.put_cell(c, row, kBar);
  }

  // A mark file left empty goes, as every scan of the marks removes one.
  if (marks.empty_file) records::remove_if_empty(core_.directory, marks_.mark_file_name());
  draw_marks(marks);

  for (int p = 1; p <= reader::ReturnPoints::capacity; ++p) {
    const reader::ReturnPoint& point = points.point(p);
    if (point.book_file != open_book) continue;
    std::optional<std::int32_t> chapter = text::checked_int(point.chapter_index);
    if (!chapter) continue;
    draw_at(static_cast<double>(*chapter) - overview_scroll_, overview_row(point.page_index, book_.longest),
            kReturn);
  }

  draw_at(window.selected_chapter() - overview_scroll_,
          overview_row(window.selected_page(), book_.longest), kCurrent);
}

// ---------------------------------------------------------------- keys

void Overview::key_down(int& code) {
  int s = overview_scroll_;
  int n = chapter_count();
  bool scrolls = n > narrow_limit;
  // The last chapter stands in the last column at most: never scrolled to before the first.
  int last_start = std::max(0, n - wide_columns);
  switch (code) {
    case forms::key::left: s = std::max(0, s - 1); break;
    case forms::key::right:
      if (scrolls) s = s + 79 < n ? s + 1 : last_start;
      break;
    case forms::key::home: s = 0; break;
    case forms::key::end: s = last_start; break;
    case forms::key::page_up:
    case forms::key::up:
      if (scrolls) s = s + 156 < n ? s + wide_columns : last_start;
      break;
    case forms::key::page_down:
    case forms::key::down:
      if (scrolls) s = std::max(0, s - wide_columns);
      break;
    case forms::key::ctrl: code = forms::key::none; return;
    default:
      code = forms::key::none;
      close_overview();
      return;
  }
  code = forms::key::none;
  overview_scroll_ = s;
  draw_overview();
}

void Overview::close_overview() {
  reader::ReaderWindow& window = core_.window;
  // Back to reading: the menus, the lists and the "Page" label as chapter-select mode's end
  // gives them.
  window.set_chapter_select_mode(false);
  window.set_page_list_visible(false);
  core_.position.open_chapter(window.selected_chapter() + 1);
  window.select_page(saved_page_index_);
  core_.position.show_selected_page();
  window.set_page_list_visible(true);
  window.overview_picture().visible = false;
  window.show_page_text(true);
  window.focus_page_list();
}

// ---------------------------------------------------------------- the mouse

void Overview::click(int x, int y) {
  if (marks_.marker_list.list().count() == 0) marks_.load_marker_list();
  x = std::max(0, x + overview_scroll_);
  if (x >= core_.window.chapter_count() || y < 2 || y > last_row) return;
  if (go_to_clicked_mark(x, y)) return;
  if (go_to_clicked_return_point(x, y)) return;
  jump_into_chapter(x, y);
}

bool Overview::go_to_clicked_mark(int x, int y) {
  std::optional<records::LocationReader> scan = read_mark_file();
  while (scan && scan->next()) {
    records::ConstLocationRecord mark = scan->record();
    std::optional<std::int32_t> chapter = text::checked_int(mark.chapter_index());
    if (!chapter || *chapter < 0 || *chapter != x || overview_row(mark.page_index(), book_.longest) != y)
      continue;
    records::LocationBuffer& location = core_.state.buffers.location;
    scan->load_into(location);
    marks_.marker_list.list().set_list_index(static_cast<int>(
        std::min<std::int64_t>(scan->number() - 1, std::numeric_limits<int>::max())));
    if (marks_.usable(mark, marks_.mark_file_name())) core_.position.go_to_location(location);
    return true;
  }
  return false;
}

bool Overview::go_to_clicked_return_point(int x, int y) {
  reader::ReturnPoints& points = core_.return_points;
  // Only the points the chart shows: those of the open book.
  for (int p = 1; p <= reader::ReturnPoints::capacity; ++p) {
    const reader::ReturnPoint& point = points.point(p);
    if (point.book_file.empty() || point.book_file != core_.state.book.current_book_file) continue;
    std::optional<std::int32_t> chapter = text::checked_int(point.chapter_index);
    if (!chapter || *chapter < 0 || *chapter != x || overview_row(point.page_index, book_.longest) != y)
      continue;
    points.return_to_position(p);
    return true;
  }
  return false;
}

void Overview::jump_into_chapter(int x, int y) {
  reader::ReaderWindow& window = core_.window;
  reader::Position& position = core_.position;
  position.open_chapter(x + 1);
  std::int32_t pages = window.page_count();
  double s = std::min(clicked_page_index(y, pages, book_.longest), static_cast<double>(pages));
  if (position.first_page_before() + s >= position.last_page()) s -= 1;
  // The entry of the page shown is selected (a damaged chapter record cannot point past it).
  int index = static_cast<int>(std::clamp(s, 0.0, std::max(0.0, pages - 1.0)));
  window.select_page(index);
  window.select_chapter(x);
  position.show_selected_page();
  window.focus_page_list();
}

}  // namespace screens
