/*
 * Connects the search windows, menus and quick keys to their actions and runs a search from the
 * dialog to the reader's final position. A Find goes from find_command through run_search to
 * search_book, once for the open book or once for each book in turn; Word Line Count calls
 * search_book directly. search_book hands the scan a sink, then ends in end_search, by way of
 * take_stop_path when the scan was stopped. The steps talk through shared state: search_running
 * keeps a second search out, result_code carries stop and completion, and search_stopped tells
 * run_search whether to stay at the stop or go back.
 */
#include "search/search.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "annotations/marks.hpp"
#include "core/core.hpp"
#include "core/failure_trap.hpp"
#include "core/notices.hpp"
#include "core/state.hpp"
#include "forms/keys.hpp"
#include "forms/menu.hpp"
#include "forms/ui.hpp"
#include "os/failure.hpp"
#include "os/directory.hpp"
#include "output/output.hpp"
#include "reader/position.hpp"
#include "reader/reader_window.hpp"
#include "reader/return_points.hpp"
#include "records/book_records.hpp"
#include "scan/line_matcher.hpp"
#include "scan/parallel_scan.hpp"
#include "search/screen_sinks.hpp"
#include "text/number_text.hpp"
#include "text/strings.hpp"
#include "text/upper.hpp"

namespace search {
namespace {

constexpr char kArrow = static_cast<char>(16);      // ►
constexpr char kLine = static_cast<char>(196);      // ─
constexpr char kBar = static_cast<char>(179);       // │

}  // namespace

// The handlers capture this object's address, so it must stay in place for as long as the menus,
// keys and notices can call them.
Search::Search(core::Core& core, annotations::Marks& marks, output::Output& output)
    : core_(core), marks_(marks), output_(output) {
  const reader::ReaderMenus& menus = core_.window.menus();
  menus.find.attach([this] { find_command(); });
  menus.word_line_count.attach([this] { word_line_count(); });
  reader::QuickKeys& keys = core_.window.quick_keys;
  const core::SearchState& search = core_.state.search;
  keys.attach('W', [this] { word_line_count(); });
  keys.attach('F', [this] { find_command(); }, [&search] { return !search.search_running; });
  // A key or a press in the page list while the scan runs: the stop window goes at once.
  core_.notices.search_stop_requested.subscribe([this] { hide_stop_window(); });
  wire_dialog();
  wire_result_bar();
  wire_stop_window();
}

// ---------------------------------------------------------------- the dialog

void Search::wire_dialog() {
  form9.Text1->on_key_press = [this](int& ch) { dialog_key_press(ch); };
  // A key on one of the choices sends the focus back to the text. Tab and Shift+Tab are not
  // such keys: they go on to the next choice in the tab order, so every choice can be reached
  // from the keyboard. Space chooses the option and goes no further; Enter and Esc close the
  // dialog as in the text; a printable character goes on into the text, so typing goes on
  // there; other control keys (Backspace, Ctrl+letter) are dropped.
  for (forms::OptionButton* o : {form9.Option1, form9.Option2, form9.Option3, form9.Option4,
                                 form9.Option5, form9.Option6}) {
    o->on_key_down = [this](int& code, int shift) {
      // Shift is masked out, so Tab and Shift+Tab count as tab keys, but Tab with any other shift
      // state sends the focus back to the text.
      bool tab = code == forms::key::tab && (shift & ~forms::shift_state::shift) == 0;
      if (!tab) core_.ui.set_focus(*form9.Text1);
    };
    o->on_key_press = [this](int& ch) {
      // This runs first because it zeroes Enter and Esc, which then fail the printable test and
      // are not typed into the text.
      dialog_key_press(ch);
      bool printable = ch > forms::key::space && ch != forms::key::del && ch <= 255;
      if (printable) form9.Text1->default_key_press(core_.ui, ch);
      ch = 0;
    };
  }
}

// Esc empties the text before closing, and that is how a cancel reaches the callers: they test the
// text for blank and do not look at the modal result. Enter leaves the text as typed.
void Search::dialog_key_press(int& ch) {
  if (ch == forms::key::enter) {
    ch = 0;
    core_.ui.end_modal(form9, 1);
  } else if (ch == forms::key::escape) {
    ch = 0;
    form9.Text1->set_text({});
    core_.ui.end_modal(form9, 0);
  }
}

std::string Search::show_dialog() {
  form9.active_control = form9.Text1;
  // The text kept from the last search shows selected: typing replaces it, the editing keys
  // keep it.
  form9.Text1->select_all();
  core_.ui.show_modal(form9);
  return form9.Text1->text;
}

// ---------------------------------------------------------------- the result bar

void Search::wire_result_bar() {
  Form1& bar = form1;
  bar.Command1->on_click = [this] { core_.ui.end_modal(form1, 1); };
  // In Auto Mark every hit is marked as soon as the bar comes up, and the scan goes on.
  bar.Command1->on_got_focus = [this] {
    if (core_.state.search.auto_mark) form1.Command5->on_click();
  };
  // The focus goes to Next only outside Auto Mark. In Auto Mark, focusing Next would call this
  // handler again from its own on_got_focus, so the bar is closed instead.
  bar.Command5->on_click = [this] {
    mark_hit();
    if (core_.state.search.auto_mark)
      core_.ui.end_modal(form1, 1);
    else
      core_.ui.set_focus(*form1.Command1);
  };
  bar.Command3->on_click = [this] {
    output_.print_screen();
    core_.ui.set_focus(*form1.Command1);
  };
  bar.Command4->on_click = [this] {
    output_.save_screen();
    core_.ui.set_focus(*form1.Command1);
  };
  bar.Command2->on_click = [this] { quit_at_hit(); };
  // Any key on another button first moves the focus to Next, then acts as a letter command, so the
  // letters work whichever button was last used.
  for (forms::CommandButton* b : {bar.Command1, bar.Command2, bar.Command3, bar.Command4, bar.Command5})
    b->on_key_down = [this, b](int& code, int) {
      if (b != form1.Command1) core_.ui.set_focus(*form1.Command1);
      result_bar_key(code);
    };
}

// mark_from_search tells the marks code that the mark belongs to the displayed hit; end_search
// clears it again.
void Search::mark_hit() {
  core_.state.search.mark_from_search = true;
  core_.state.navigation.suppress_chapter_mode = true;
  marks_.set_book_mark();
}

// Prnt and Disk leave their own button out of the picture they print or save.
void Search::print_hit() {
  form1.Command3->visible = false;
  output_.print_screen();
  form1.Command3->visible = true;
}

void Search::save_hit() {
  form1.Command4->visible = false;
  output_.save_screen();
  form1.Command4->visible = true;
}

// The stop is recorded before the modal loop ends, because FindSink::page_matched reads it as soon
// as show_modal returns.
void Search::quit_at_hit() {
  core_.state.navigation.suppress_chapter_mode = true;
  core_.state.search.result_code.request_stop();
  core_.ui.set_focus(*form1.Command1);
  core_.ui.end_modal(form1, 0);
}

// A handled letter is zeroed so that nothing after this handler acts on it; other keys pass
// through unchanged.
void Search::result_bar_key(int& code) {
  switch (code) {
    case 'M': code = 0; mark_hit(); break;
    case 'P': code = 0; print_hit(); break;
    case 'D': code = 0; save_hit(); break;
    case 'N': code = 0; core_.ui.end_modal(form1, 1); break;
    case 'Q': code = 0; quit_at_hit(); break;
    default: break;
  }
}

// ---------------------------------------------------------------- the stop window

void Search::wire_stop_window() {
  form3.Command1->on_click = [this] { stop_request(); };
  // Whatever key arrives while this button has the focus stops the search.
  form3.Command1->on_key_down = [this](int& code, int) {
    code = 0;
    stop_request();
  };
}

// This only records the request and hides the window. The scan itself ends when a sink next reads
// the result code, at the latest before the next page it shows.
void Search::stop_request() {
  core_.state.navigation.suppress_chapter_mode = true;
  core_.state.navigation.keep_highlights = false;
  core_.state.search.result_code.request_stop();
  core_.ui.hide(form3);
}

// Takes the window away without recording a stop itself; the sender of the notice is answered here
// only on the screen.
void Search::hide_stop_window() { core_.ui.hide(form3); }

// ---------------------------------------------------------------- Find

void Search::find_command() {
  // The scan runs queued events between pages, so this command can arrive while a search is still
  // on the stack.
  if (core_.state.search.search_running) return;
  std::string typed = show_dialog();
  if (text::trim(typed).empty()) return;
  reader::ReturnPoints& return_points = core_.return_points;
  // The caption is set before the push, so it goes to the entry that was newest until now and not
  // to the new one.
  return_points.set_newest_caption(core_.window.return_label());
  return_points.push_return_point();
  run_search(typed);
  // run_search leaves search_stopped true whichever way it ended, so it is reset here once the
  // reader has been moved.
  core_.state.navigation.search_stopped = false;
}

// Putting the word into the dialog's text also makes it the text offered, selected, when the
// dialog next opens.
void Search::search_for(const std::string& word) {
  form9.Text1->set_text(word);
  run_search(word);
}

void Search::show_return_label(const std::string& typed) {
  core_.window.show_return_label(std::string("S") + kLine + kArrow + kBar + typed + kBar);
}

void Search::run_search(const std::string& typed) {
  reader::ReaderWindow& window = core_.window;
  core::State& state = core_.state;
  window.set_marker_colours();
  bool all_books = form9.all_books_chosen();
  // Hits and stops later write their own position into this same buffer.
  if (!all_books) core_.position.capture_location(state.buffers.location);
  state.search.result_code.clear();
  window.reset_line_colours();
  if (!all_books) {
    search_book(typed, Mode::find);
  } else {
    show_return_label(typed);
    core_.return_points.push_return_point();
    bool from_here = form9.current_location_chosen();
    // With no book selected the index may be negative, and the search then starts at book 0.
    int start = from_here ? std::max(0, window.selected_book()) : 0;
    // The books from the first on are read and matched ahead on other threads while each is
    // shown in turn.
    const scan::LineMatcher matcher(typed);
    // matcher is declared before ahead, so it is destroyed after it and outlives the scan built on
    // it.
    std::vector<scan::ScanTarget> targets =
        all_books_targets(start, from_here ? window.selected_chapter() + 1 : 1);
    std::optional<scan::ParallelScan> ahead;
    // Without targets, or with blank text, there is no scan ahead, and search_book then scans each
    // book by itself.
    if (!targets.empty() && !text::trim(typed).empty()) ahead.emplace(std::move(targets), matcher);
    for (int b = start; b < window.book_count(); ++b) {
      window.select_book(b);
      state.navigation.suppress_chapter_mode = true;
      // search_book returns at once while this flag is set, so it is cleared before the book is
      // opened and again afterwards.
      state.search.search_running = false;
      // A search from the current location leaves the first book as it stands, since reopening it
      // would lose the chapter to start from. The list counts books from 0 and opening counts from
      // 1, hence b + 1.
      if (!(from_here && b == start)) core_.position.open_book_at_first_page(b + 1);
      state.search.search_running = false;
      state.search.result_code.clear();
      // The scan's books are numbered from the starting book: with start 3, book 5 is index 2.
      search_book(typed, Mode::find, ahead ? &*ahead : nullptr, static_cast<std::size_t>(b - start));
      if (state.search.result_code.search_ended_early()) break;
    }
  }
  // A stop filled the location buffer with the page it happened on, so the reader goes there. A
  // search that ran to its end goes back through the return point pushed when it began.
  if (state.navigation.search_stopped) {
    core_.position.go_to_location(state.buffers.location);
  } else {
    core_.return_points.list().set_list_index(0);
    core_.return_points.return_to_point();
  }
  state.navigation.search_stopped = true;
  state.search.search_running = false;
  state.search.result_code.clear();
  core_.ui.hide(form3);
  core_.position.select_line();
}

// ---------------------------------------------------------------- the search of a book

std::vector<scan::ScanTarget> Search::all_books_targets(int first, int first_chapter) {
  std::vector<scan::ScanTarget> targets;
  try {
    for (int b = first; b < core_.window.book_count(); ++b) {
      scan::ScanTarget target;
      // The selected-book index counts from 0 while book_files is read from entry 1, so book 0 is
      // entry 1.
      target.path = core_.directory.resolve_inside(
          core_.state.discovery.book_files.at(static_cast<std::size_t>(b + 1)));
      target.chapter_count = -1;  // the book's own, read as the scan is laid out
      // Only the first book honours the starting chapter: with first 3 and first_chapter 4, book 3
      // starts at chapter 4 and book 4 at chapter 1.
      target.first_chapter = b == first ? first_chapter : 1;
      targets.push_back(std::move(target));
    }
  } catch (const os::Failure&) {
    // One name that fails drops the whole list, not just its own entry, and run_search then does
    // without the scan ahead.
    targets.clear();
  }
  return targets;
}

void Search::search_book(const std::string& typed, Mode mode, scan::ParallelScan* ahead,
                         std::size_t index) {
  // The trap runs the body as a lambda, so the returns inside leave only that body.
  core::trapped(core::location::search, [&] {
    reader::ReaderWindow& window = core_.window;
    core::State& state = core_.state;
    state.navigation.keep_highlights = true;
    state.page.footnote_pane_open = false;
    state.page.comment_shown = false;
    state.navigation.search_stopped = false;
    window.hide_page_labels();
    if (state.search.search_running) return;
    state.search.search_running = true;
    core_.ui.set_mouse_pointer(10);

    const int chapters = window.chapter_count();
    window.set_hit_colours();
    window.start_progress();
    window.start_bars(chapters);
    // The pointer, progress and bars have already been changed, so even a blank text must leave
    // through end_search.
    if (text::trim(typed).empty()) return end_search();

    if (form9.auto_mark_chosen()) {
      // The count starts afresh at every call, so in All Books the Auto Mark limit applies to each
      // book, and a book that passed it does not switch Auto Mark off for the next.
      state.search.marks_set_count = 0;
      state.search.auto_mark = true;
    } else {
      state.search.auto_mark = false;
    }
    show_return_label(typed);
    // For an All Books Find, run_search has already pushed one return point for the whole search;
    // pushing here would add one per book. A count covers the open book alone and needs its own
    // even if All Books is still chosen in the dialog.
    if (!form9.all_books_chosen() || mode == Mode::count) core_.return_points.push_return_point();

    state.page.line_marker = 0;
    if (window.page_count() > 99) {
      window.set_progress_text("...Standby...");
      core_.ui.refresh();
    }
    window.empty_page_list();

    const scan::LineMatcher matcher(typed);
    window.set_hit_colours();
    window.reset_line_colours();
    window.focus_page_list();

    // Chapters count from 1 here: selected entry 4 starts at chapter 5, and no selection, -1,
    // gives 0, which the next line raises to 1.
    int first = form9.current_location_chosen() ? window.selected_chapter() + 1 : 1;
    first = std::max(first, 1);
    forms::LongOperation scope(core_.ui);
    FindSink find(core_, form3, form1, chapters);
    CountSink count(core_, form3, chapters);
    // Both sinks are built, but only one is used. The cast gives the two branches a common base
    // type, which the conditional expression needs.
    ScreenSink& sink = mode == Mode::count ? static_cast<ScreenSink&>(count) : find;
    // The open book as the scan reads it; an All Books scan that read it ahead serves when it
    // read this very book from this chapter (a book changed since then is read afresh).
    const scan::ScanTarget target{core_.directory.resolve_inside(state.book.current_book_file),
                                  state.book.chapter_base, chapters, first};
    auto same = [&](const scan::ScanTarget& t) {
      return t.path == target.path && t.chapter_base == target.chapter_base &&
             t.chapter_count == target.chapter_count && t.first_chapter == target.first_chapter;
    };
    scan::ScanEnd end;
    // The index is checked against books() before target(index) is called. A difference in path,
    // chapter base, chapter count or first chapter sends the book to a fresh scan of its own,
    // where it is book 0.
    if (ahead != nullptr && index < ahead->books() && same(ahead->target(index))) {
      end = ahead->run(index, state.buffers.directory, sink);
    } else {
      scan::ParallelScan alone({target}, matcher);
      end = alone.run(0, state.buffers.directory, sink);
    }
    if (end.stopped) return take_stop_path(sink, end.page, mode, typed);
    // Every page scanned.
    if (mode == Mode::count) {
      core_.ui.hide(form1);
      core_.ui.hide(form3);
      show_results_message(typed, sink.total(), "RESULTS");
    } else {
      state.search.result_code.set_search_complete();
    }
    end_search();
  });
}

// The sink still knows the chapter it was in, so it can turn page record p into a full location.
// Setting search_stopped makes run_search stay at that location; Word Line Count does not test it
// and goes back to its start even after a stop.
void Search::take_stop_path(ScreenSink& sink, std::int64_t p, Mode mode,
                            const std::string& typed) {
  reader::ReaderWindow& window = core_.window;
  core::State& state = core_.state;
  state.navigation.search_stopped = true;
  sink.fill_location(p, state.buffers.location);
  state.search.auto_mark = false;
  state.search.result_code.set_stopped_at(p);
  window.hide_progress();
  window.clear_return_label();
  core_.ui.hide(form1);
  core_.ui.hide(form3);
  state.navigation.suppress_chapter_mode = true;
  if (mode == Mode::count)
    show_results_message(typed, sink.total(), "  SEARCH ABORTED\rCount NOT Complete");
  else
    core_.ui.set_mouse_pointer(1);
  end_search();
}

// The text is shown in capitals whatever its typed case, and each \r starts a new line in the
// message box.
void Search::show_results_message(const std::string& typed, std::int64_t total,
                                  const std::string& message) {
  std::string shown = message + "\r" + "Search-" + kArrow + " " + text::upper(typed) + "\r" +
                      "Finds" + kLine + kLine + kArrow + text::number_text(static_cast<double>(total));
  core_.ui.message_box(shown, forms::box::ok_only, "");
}

// search_running must be cleared on the way out, or every later Find and Word Line Count would
// return at once.
void Search::end_search() {
  reader::ReaderWindow& window = core_.window;
  core_.state.search.search_running = false;
  window.clear_return_label();
  window.set_chapter_bar_value(window.selected_chapter() + 1);
  window.restore_headings();
  window.hide_progress();
  core_.ui.set_mouse_pointer(1);
  // No hit is on display any more: a book mark set from now on is the reader's own position.
  core_.state.search.mark_from_search = false;
  window.focus_page_list();
}

// ---------------------------------------------------------------- Word Line Count

void Search::word_line_count() {
  core::State& state = core_.state;
  if (state.search.search_running) return;
  bool frame_enabled = form9.Frame3->enabled;
  // A count covers only the open book, so the choice of books is disabled while the dialog is up.
  // It is enabled again before the blank test, so a cancelled dialog restores it too, and it is
  // left alone if the frame was already disabled.
  if (frame_enabled) form9.Option5->enabled = form9.Option6->enabled = false;
  std::string typed = show_dialog();
  if (frame_enabled) form9.Option5->enabled = form9.Option6->enabled = true;
  if (text::trim(typed).empty()) return;
  // The marker is cleared before the capture, so the saved location carries no line from an
  // earlier hit.
  state.page.line_marker = 0;
  core_.position.capture_location(state.buffers.location);
  state.search.result_code.clear();
  state.navigation.suppress_chapter_mode = true;
  search_book(typed, Mode::count);
  core_.return_points.list().set_list_index(0);
  core_.return_points.return_to_point();
  state.search.search_running = false;
  state.search.result_code.clear();
}

}  // namespace search
