/*
 * Turns the scan's callbacks into what the reader sees and answers each page with true to go on or
 * false to stop. A chapter's start fixes the chapter number and page base that later location
 * records are worked out from, so begin_chapter must come before any page. Each page then gets a
 * turn of the event loop, and its matching lines go through show_matched. Stop requests travel
 * through the shared search result code: handlers set it while events run or the result bar is
 * open, and the sinks read it afterwards.
 */
#include "search/screen_sinks.hpp"

#include <bit>
#include <cstring>

#include "core/core.hpp"
#include "core/state.hpp"
#include "forms/ui.hpp"
#include "reader/position.hpp"
#include "reader/reader_window.hpp"
#include "search/search_windows.hpp"
#include "text/number_text.hpp"
#include "text/strings.hpp"

namespace search {
namespace {

constexpr char kArrow = static_cast<char>(16);  // ►
// Auto Mark ends when the count goes above this: at 300 marks it still runs, at 301 the next hit
// waits in the result bar.
constexpr int kMostAutoMarks = 300;

}  // namespace

// ---------------------------------------------------------------- what every screen shows

ScreenSink::ScreenSink(core::Core& core, Form3& stop_window, int chapters)
    : core_(core), stop_window_(stop_window), chapters_(chapters) {}

// Chapters count from 1 here but from 0 in the window's lists, so chapter 3 selects entry 2.
void ScreenSink::begin_chapter(int c, const records::ConstChapterRecord& chapter,
                               std::int64_t pages) {
  reader::ReaderWindow& window = core_.window;
  chapter_ = c;
  first_page_before_ = chapter.first_page_before();
  window.select_chapter(c - 1);
  window.set_chapter_heading(window.chapter_label(c - 1));
  window.set_chapter_bar_value(c - 1);
  window.set_page_count_number(pages);
  window.set_page_bar_maximum(static_cast<int>(pages));
  window.reset_line_colours();
  window.set_chapter_select_mode(false);
  chapter_title_ = text::trim(chapter.chapter_title());
  window.set_title_line(window.selected_book_title() + " - " + chapter_title_);
}

bool ScreenSink::before_page(std::int64_t, std::int64_t index) {
  core::State& state = core_.state;
  reader::ReaderWindow& window = core_.window;
  // Both flags are set before the events run, because a handler called from do_events may test
  // them. The stop check comes after, so a request made in that turn ends the scan before this
  // page's number is shown.
  state.search.search_running = true;
  state.navigation.suppress_chapter_mode = true;
  core_.ui.do_events();
  window.set_hit_colours();
  if (stop_requested()) return false;
  window.set_page_bar_value(static_cast<int>(index));
  window.set_page_heading_number(index);
  return true;
}

// For pages 20 to 24 with first_index 5, the page shown is 24 at index 5 + 4 = 9. The empty line
// mask makes page_matched clear the marker without using the page bytes.
bool ScreenSink::pages_without_match(std::int64_t first, std::int64_t last,
                                     std::int64_t first_index, std::int64_t& stopped_at) {
  stopped_at = last;
  if (!before_page(last, first_index + (last - first))) return false;
  return page_matched(last, records::PageRecordBytes(scan::unkept_page.data(), scan::unkept_page.size()), 0);
}

bool ScreenSink::stop_requested() const { return core_.state.search.result_code.stop_requested(); }

bool ScreenSink::show_matched(scan::LineMask lines, bool highlight) {
  core::State& state = core_.state;
  state.page.line_marker = scan::first_line(lines);
  if (highlight) {
    for (scan::LineMask m = lines; m != 0; m &= m - 1) core_.window.highlight_line(std::countr_zero(m) + 1);
  }
  if (!stop_window_.visible) core_.ui.show(stop_window_);
  if (lines == 0) return false;
  total_ += scan::line_count(lines);
  text_.assign("Finds-").push_back(kArrow);
  text::append_number_text(text_, total_);
  if (state.search.auto_mark) text::append_number_text(text_, state.search.mark_list_count);
  core_.window.set_progress_text(text_);
  return true;
}

// With first_page_before_ 40, page record 43 gets index 2. The line marker comes from the shared
// page state, so show_matched must have run for this page first.
void ScreenSink::fill_location(std::int64_t p, records::LocationBuffer& location) const {
  records::LocationRecord rec(location);
  rec.set_book_file(core_.state.book.current_book_file);
  rec.set_page_record(static_cast<float>(p));
  // The page's index in the page list, from 0, as every location record holds it (page p is
  // entry p - F - 1): the page list then selects the page that is shown.
  rec.set_page_index(static_cast<float>(p - first_page_before_ - 1));
  rec.set_chapter_index(static_cast<float>(chapter_ - 1));
  rec.set_line_marker(static_cast<float>(core_.state.page.line_marker));
  rec.set_chapter_number(static_cast<float>(chapter_));
  rec.set_chapter_scroll_value(static_cast<float>(chapter_));
  rec.set_chapter_scroll_max(static_cast<float>(chapters_));
}

// ---------------------------------------------------------------- Find: the result bar

FindSink::FindSink(core::Core& core, Form3& stop_window, Form1& result_bar, int chapters)
    : ScreenSink(core, stop_window, chapters), result_bar_(result_bar) {}

bool FindSink::page_matched(std::int64_t p, records::PageRecordBytes page, scan::LineMask lines) {
  if (!show_matched(lines, true)) return true;
  core::State& state = core_.state;
  reader::ReaderWindow& window = core_.window;
  state.output.print_heading = window.selected_book_title() + " - " + chapter_title_;
  state.search.mark_from_search = true;
  // The copy length is the buffer's size, so the page handed in must hold at least that many
  // bytes.
  std::memcpy(state.buffers.page.data(), page.data(), state.buffers.page.size());
  core_.position.draw_page_lines();
  fill_location(p, state.buffers.location);
  if (window.in_chapter_select_mode()) {
    window.set_chapter_select_mode(false);
    core_.ui.do_events();
  }
  core_.ui.show_modal(result_bar_);
  if (state.search.marks_set_count > kMostAutoMarks) {
    state.search.auto_mark = false;
    state.search.marks_set_count = 0;
  }
  window.reset_line_colours();
  return !stop_requested();
}

// ---------------------------------------------------------------- Word Line Count

bool CountSink::page_matched(std::int64_t, records::PageRecordBytes, scan::LineMask lines) {
  // The returned flag is not needed: a page without a match adds nothing, and only a stop request
  // ends the count.
  show_matched(lines, false);
  return !stop_requested();
}

}  // namespace search
