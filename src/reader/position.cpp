/*
 * Opens books, chapters and pages, and draws the page on display. A reader move runs in a fixed
 * order: open_book fills state.book from the book's trailer, open_chapter reads a chapter record
 * relative to chapter_base, and show_page reads a page record and draws it. The trailer and the
 * chapter record share one directory buffer, so each read replaces the other, and the page and
 * comment records share the page buffer in the same way. Saved positions replay the same steps
 * from a location record.
 */
#include "reader/position.hpp"

#include <optional>
#include <string>

#include "core/core.hpp"
#include "core/failure_trap.hpp"
#include "core/notices.hpp"
#include "core/options.hpp"
#include "core/state.hpp"
#include "forms/menu.hpp"
#include "forms/ui.hpp"
#include "os/directory.hpp"
#include "os/record_file.hpp"
#include "os/text_file.hpp"
#include "reader/form2.hpp"
#include "reader/reader_window.hpp"
#include "text/number_text.hpp"
#include "text/numbers.hpp"

namespace reader {

Position::Position(core::Core& core) : core_(core) {}

// ---------------------------------------------------------------- books and chapters

int Position::installed_book_position(const std::string& name) const {
  const core::Discovery& discovery = core_.state.discovery;
  // Positions count from 1, so entry 0 of book_files is never compared. The size test covers a
  // list shorter than max_books + 1: with max_books 3 and three entries, position 3 is skipped
  // instead of read past the end.
  for (int b = 1; b <= discovery.max_books; ++b)
    if (static_cast<std::size_t>(b) < discovery.book_files.size() &&
        discovery.book_files[static_cast<std::size_t>(b)] == name)
      return b;
  return 0;
}

void Position::open_book(int b) {
  core::trapped(core::location::open_book, [&] {
    os::Directory& directory = core_.directory;
    core::State& state = core_.state;
    core::OpenBook& open = state.book;
    const reader::ReaderMenus& menus = core_.window.menus();
    // This comes first because checked_book() compares its name with current_book_file, and the
    // companion names below are made from it. The at() throws when b lies outside the list.
    open.current_book_file = state.discovery.book_files.at(static_cast<std::size_t>(b));
    const std::string& book = open.current_book_file;
    open.comment_file = records::companion_name(book, "CMT");
    open.footnote_file = records::companion_name(book, "FOT");
    std::string switch_file = records::companion_name(book, "CFT");

    if (directory.file_exists(switch_file)) {
      // The number in the switch file is taken before the option is looked at, so the option wins
      // when both apply and the footnote file exists.
      os::TextInput in(directory.resolve_inside(switch_file));
      state.page.footnote_indicator = text::saturating_int(in.read_number());
    }
    bool has_footnotes = directory.file_exists(open.footnote_file);
    if (has_footnotes && core_.options.footnote_switch) state.page.footnote_indicator = core::flag_true;
    menus.footnote_toggle.visible = has_footnotes;
    bool has_comments = directory.file_exists(open.comment_file);
    if (has_comments && core_.options.comment_switch) state.page.comment_indicator = core::flag_true;
    menus.comments_toggle.visible = has_comments;

    const records::CheckedBook* checked = checked_book();
    std::optional<records::BookFile> fresh;
    // Either way `file` is only a reference: to the caller's file, or to the one held in `fresh`,
    // which is declared first so that it outlives the reference.
    const records::BookFile& file =
        checked != nullptr ? checked->file : fresh.emplace(directory.resolve_inside(book));
    // As the file was when it was opened, which is what the trailer is read from: a book
    // changed since (after discovery, for the checked one) is found changed at a page display.
    open.book_identity = file.identity_when_opened();
    // The test has already read the trailer of a checked book, so its bytes are copied into the
    // buffer and the file is not read again.
    if (checked != nullptr)
      state.buffers.directory = checked->check.trailer;
    else
      file.read_trailer(state.buffers.directory);
    records::ConstTrailerRecord trailer(state.buffers.directory);
    // The chapter count is cut to what the file's length allows. The length is needed while the
    // file is still open, so this stays ahead of the close, after which `file` is not used.
    std::int32_t count = records::bounded_chapter_count(trailer, file.length());
    if (fresh) fresh->close();
    // The trailer's fields are copied into state.book now, because the next chapter record is read
    // into the same directory buffer and overwrites them.
    open.chapter_codes = std::string(trailer.chapter_codes());
    open.chapter_base = trailer.chapter_base();
    open.page_base = trailer.page_base();
    open.total_pages = trailer.total_pages();
    open.book_title_line = std::string(trailer.title_line());
    open.numbered_chapter_count = records::numbered_chapter_count(open.chapter_codes, count);

    // The labels come from the bounded count, but the list width from the count the trailer gives:
    // 99 chapters take width 6, 100 take 7.
    core_.window.fill_chapter_list(records::chapter_list_labels(open.chapter_codes, count),
                                   trailer.chapter_count() < 100 ? 6 : 7);
    core_.window.set_chapter_count_text(text::number_text(open.numbered_chapter_count));
    // With the pane closed the first page is drawn with all its 18 lines. The notice goes out
    // last, when state.book and the chapter list are complete.
    state.page.footnote_pane_open = false;
    core_.notices.book_opened.publish();
  });
}

// The order matters: open_chapter needs the chapter_base that open_book stores, and show_page does
// nothing while the page list is empty. With a page_base of 40 the first page is record 41.
void Position::open_book_at_first_page(int b) {
  open_book(b);
  open_chapter(1);
  show_page(static_cast<std::int64_t>(core_.state.book.page_base) + 1);
}

void Position::open_book_at_first_page(int b, const records::CheckedBook& checked) {
  // The destructor clears checked_ on every way out, an exception included. The file belongs to
  // the caller, so the pointer must not outlast this call.
  struct Handed {
    const records::CheckedBook*& slot;
    ~Handed() { slot = nullptr; }
  } handed{checked_};
  // Set before the book is opened, so that the trailer, the chapter record and the first page can
  // all be taken from the checked book.
  checked_ = &checked;
  open_book_at_first_page(b);
}

const records::CheckedBook* Position::checked_book() const {
  // The name is compared as well, so a checked book that is not the open one is ignored and the
  // open book's own file is read.
  return checked_ != nullptr && checked_->name == core_.state.book.current_book_file ? checked_
                                                                                     : nullptr;
}

std::int32_t Position::first_page_before() const {
  // Meaningful only after read_chapter_record: between open_book and the next chapter read, the
  // directory buffer holds the trailer. The same goes for last_page and page_count.
  return records::ConstChapterRecord(core_.state.buffers.directory).first_page_before();
}
std::int32_t Position::last_page() const {
  return records::ConstChapterRecord(core_.state.buffers.directory).last_page();
}
std::int32_t Position::page_count() const {
  return records::ConstChapterRecord(core_.state.buffers.directory).page_count();
}

std::int32_t Position::read_chapter_record(int c) {
  const core::OpenBook& open = core_.state.book;
  const records::CheckedBook* checked = checked_book();
  std::optional<records::BookFile> fresh;
  const records::BookFile& book =
      checked != nullptr ? checked->file
                         : fresh.emplace(core_.directory.resolve_inside(open.current_book_file));
  // Chapter records follow chapter_base: with a base of 200, chapter 3 is record 203. The sum is
  // made in 64 bits, so a large base from a damaged file cannot overflow it.
  book.read_directory_record(static_cast<std::int64_t>(open.chapter_base) + c,
                             core_.state.buffers.directory);
  return records::bounded_page_count(records::ConstChapterRecord(core_.state.buffers.directory),
                                     book.length());
}

void Position::open_chapter(int c) {
  core::trapped(core::location::open_chapter, [&] {
    ReaderWindow& window = core_.window;
    Form2& f = window.layout();
    // Leaving chapter-select mode makes the page list visible, so it has to happen before the list
    // is hidden for filling.
    if (window.in_chapter_select_mode()) window.set_chapter_select_mode(false);
    f.List1->visible = false;
    f.List1->clear();
    std::int32_t pages = read_chapter_record(c);
    // For a list of 100 pages or more the message is put up and the screen refreshed before the
    // list is filled; it is cleared again below.
    if (pages > 99) {
      window.show_progress("...Standby...");
      core_.ui.refresh();
    }
    // The page labels are made as they are shown ("01" .. "99", or "001" .. and on without
    // padding past 999): a chapter may claim millions of pages.
    f.List1->set_numbered_items(pages, 1, records::page_label_digits(pages));
    f.List1->set_list_index(0);
    if (pages > 99) window.clear_progress();
    // The list grows with the digits of its labels and the bar stands right after it: 9 + 6 = 15
    // up to 99 pages, 9 + 7 = 16 up to 999, and 8 + 8 = 16 beyond, where the list starts one
    // column further left.
    if (pages <= 99) {
      f.List1->left = 9;
      f.List1->width = 6;
      f.VScroll1->left = 15;
    } else if (pages <= 999) {
      f.List1->left = 9;
      f.List1->width = 7;
      f.VScroll1->left = 16;
    } else {
      f.List1->left = 8;
      f.List1->width = 8;
      f.VScroll1->left = 16;
    }
    // The bar follows the chapter list's selection and not c, so a caller opening some other
    // chapter has to select it and set the bar itself, as go_to_location does.
    window.set_chapter_bar(f.List3->count(), f.List3->list_index() + 1);
    f.List1->visible = true;
    window.focus_page_list();
  });
}

void Position::select_next_chapter() {
  ReaderWindow& window = core_.window;
  if (window.chapter_count() == 0) return;
  // Wraps at the end: with 12 chapters, index 11 gives 12, which becomes 0. An empty list was
  // turned away above.
  int i = window.selected_chapter() + 1;
  window.select_chapter(i >= window.chapter_count() ? 0 : i);
}

// ---------------------------------------------------------------- pages

void Position::show_page(std::int64_t r) {
  core::trapped(core::location::show_page, [&] {
    ReaderWindow& window = core_.window;
    core::State& state = core_.state;
    // An empty page list means no chapter with pages is open, and the screen and the page buffer
    // stay as they are.
    if (window.page_count() == 0) return;
    window.hide_page_labels();
    state.page.comment_shown = false;
    if (state.page.comment_indicator == core::flag_true) {
      // The comment check reads the page's comment record into the page buffer just before
      // the page itself.
      read_comment_record(static_cast<std::int64_t>(first_page_before()) + window.selected_page() + 1);
      // A nonzero number means the page has a comment. It must be looked at here, since the page
      // read below overwrites the buffer.
      window.show_comment_bar(records::ConstPageRecord(state.buffers.page).number_field() != 0);
    }
    if (const records::CheckedBook* checked = checked_book()) {
      // The file the chapter list was read from: the first page as the test read it.
      if (r >= 1 && r == checked->check.first_page)
        state.buffers.page = checked->check.first_page_bytes;
      else
        checked->file.read_page_record(r, state.buffers.page);
    } else {
      records::BookFile book(core_.directory.resolve_inside(state.book.current_book_file));
      book.read_page_record(r, state.buffers.page);
      if (book.identity() != state.book.book_identity) {
        // The book was truncated or replaced while open: its chapter list no longer fits it,
        // and the page just read is not shown.
        book.close();
        // The file is closed before the notice, since its receivers read the books afresh. The
        // return then keeps this old request from drawing over whatever they have put on display.
        core_.notices.book_changed.publish();
        return;
      }
      book.close();
    }
    // Set before the drawing, which finds the page's footnote by this number: with a page_base of
    // 40, record 43 is page 1 + 2 = 3 and takes footnote 3.
    state.book.book_page_index = r - state.book.page_base;
    draw_page_lines();
    window.set_page_count_number(window.page_count());
    window.set_page_bar(window.page_count(), window.selected_page() + 1);
    window.set_title_line(window.selected_book_title() + " - " +
                          std::string(records::ConstChapterRecord(state.buffers.directory).chapter_title()));
    window.hide_progress();
    // Each page starts with no line marked. A caller restoring a marker has to set it after this
    // call.
    state.page.line_marker = 0;
  });
}

void Position::show_selected_page() {
  // The list index counts from 0 and records from 1: with 120 pages before the chapter, index 4 is
  // record 125.
  show_page(static_cast<std::int64_t>(first_page_before()) + core_.window.selected_page() + 1);
}

void Position::next_page() {
  ReaderWindow& window = core_.window;
  // On the last entry the selection stays, and the same page is read and shown again.
  if (window.selected_page() < window.page_count() - 1) window.select_page(window.selected_page() + 1);
  show_selected_page();
}

void Position::draw_page_lines() {
  ReaderWindow& window = core_.window;
  core::State& state = core_.state;
  records::ConstPageRecord page(state.buffers.page);
  for (int k = 1; k <= 15; ++k) window.set_line_text(k, page.line(k));
  if (!state.page.footnote_pane_open) {
    for (int k = 16; k <= 18; ++k) window.set_line_text(k, page.line(k));
    // With the indicator off the footnote file is not read, and the label stays as it was, which
    // after show_page is hidden. A stamp of 0 means the page has no footnote.
    if (state.page.footnote_indicator == core::flag_true) {
      float stamp = read_footnote(state.book.book_page_index).footnote_stamp();
      if (stamp != 0)
        window.show_footnote_label(std::string(15, static_cast<char>(219)));
      else
        window.hide_footnote_label();
    }
    return;
  }
  records::ConstFootnoteRecord note = read_footnote(state.book.book_page_index);
  window.set_line_text(16, std::string(60, static_cast<char>(219)));
  window.set_line_text(17, note.footnote_line1());
  window.set_line_text(18, note.footnote_line2());
  float stamp = note.footnote_stamp();
  window.show_footnote_label(stamp != 0 ? text::number_text(stamp) : std::string());
}

void Position::select_line() {
  core::State& state = core_.state;
  if (!state.page.footnote_pane_open) draw_page_lines();
  // Marker 0 means no line is marked. The range test also protects the line lookups below, as the
  // marker may come from a saved location.
  if (state.page.line_marker < 1 || state.page.line_marker > 18) return;
  state.page.comment_shown = false;
  // Selecting a line opens the figure or program its object link names.
  core_.notices.line_selected.publish(
      records::ConstPageRecord(state.buffers.page).line(state.page.line_marker));
  core_.window.highlight_line(state.page.line_marker);
}

void Position::toggle_footnote_pane() {
  core::State& state = core_.state;
  if (!core_.directory.file_exists(state.book.footnote_file)) return;
  // The marker and its colours go first, because redrawing changes only the text of the lines. The
  // pane flag is turned before the page is shown, since draw_page_lines chooses by it.
  state.page.line_marker = 0;
  core_.window.reset_line_colours();
  state.page.footnote_pane_open = !state.page.footnote_pane_open;
  show_selected_page();
}

// ---------------------------------------------------------------- saved positions

void Position::go_to_location(const records::LocationBuffer& location) {
  ReaderWindow& window = core_.window;
  core::State& state = core_.state;
  records::ConstLocationRecord rec(location);
  // The record's numbers are singles from a file: whole numbers in a sound record, anything
  // (NaN, 1E+30) in a damaged one; they become integers only through the checked conversion.
  using text::saturating_int;
  // The record's book must already be open; its file name is not looked at here. The selections
  // and the chapter bar come after open_chapter, which resets the page list to its first entry and
  // sets the bar from the old chapter selection.
  open_chapter(saturating_int(rec.chapter_number()));
  window.select_page(saturating_int(rec.page_index()));
  window.select_chapter(saturating_int(rec.chapter_index()));
  window.set_chapter_bar(saturating_int(rec.chapter_scroll_max()),
                         saturating_int(rec.chapter_scroll_value()));
  show_page(saturating_int(rec.page_record()));
  // Set after show_page, which clears the marker. select_line then draws and highlights the line
  // in the colours chosen just before.
  state.page.line_marker = saturating_int(rec.line_marker());
  if (state.page.line_marker > 0) window.set_marker_colours();
  select_line();
  state.search.search_running = false;
  window.focus_page_list();
}

void Position::capture_location(records::LocationBuffer& location) {
  ReaderWindow& window = core_.window;
  if (window.page_count() == 0) return;
  records::LocationRecord rec(location);
  int page_index = window.selected_page();
  int chapter_index = window.selected_chapter();
  rec.set_book_file(core_.state.book.current_book_file);
  rec.set_page_record(
      static_cast<float>(static_cast<std::int64_t>(first_page_before()) + page_index + 1));
  // The indexes are stored as the lists count them, from 0, and the chapter number from 1: index 4
  // goes in as chapter 5. A single holds whole numbers exactly up to 16,777,216.
  rec.set_page_index(static_cast<float>(page_index));
  rec.set_chapter_index(static_cast<float>(chapter_index));
  rec.set_line_marker(static_cast<float>(core_.state.page.line_marker));
  rec.set_chapter_number(static_cast<float>(chapter_index + 1));
  rec.set_chapter_scroll_value(static_cast<float>(window.chapter_bar_value()));
  rec.set_chapter_scroll_max(static_cast<float>(window.chapter_bar_maximum()));
}

// ---------------------------------------------------------------- companion pages

records::ConstFootnoteRecord Position::read_footnote(std::int64_t n) {
  records::FootnoteBuffer& buffer = core_.state.buffers.footnote;
  // Blanked first, so a number below 1, a missing file or a short one leaves an empty footnote and
  // not the previous page's. Each call reuses this one buffer.
  buffer = records::blank_footnote();
  const std::string& file = core_.state.book.footnote_file;
  if (n >= 1 && core_.directory.file_exists(file)) {
    os::RecordFile notes(core_.directory.resolve_inside(file), records::footnote_record_size,
                         os::RecordFile::Access::read);
    // Past the end the file would give zeros; the footnote is empty there (blank lines).
    if (n <= notes.record_count()) notes.read(n, buffer);
  }
  return records::ConstFootnoteRecord(buffer);
}

void Position::read_comment_record(std::int64_t r) {
  records::PageBuffer& page = core_.state.buffers.page;
  // This overwrites the page on display in the buffer, so the page has to be read again
  // afterwards. The zeros make the record number 0, and clear_lines then blanks the text lines the
  // fill has zeroed.
  page.fill(0);
  records::PageRecord(page).clear_lines();
  const std::string& file = core_.state.book.comment_file;
  if (r < 1 || !core_.directory.file_exists(file)) return;
  os::RecordFile comments(core_.directory.resolve_inside(file), records::page_record_size,
                          os::RecordFile::Access::read);
  // Beyond the last whole record the file would give zeros; the comment is empty there.
  if (r <= comments.record_count()) comments.read(r, page);
}

}  // namespace reader
