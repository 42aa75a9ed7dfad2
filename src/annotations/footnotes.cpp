#include "annotations/footnotes.hpp"

#include <algorithm>

#include "annotations/region_editor.hpp"
#include "core/core.hpp"
#include "core/failure_trap.hpp"
#include "core/state.hpp"
#include "forms/menu.hpp"
#include "forms/ui.hpp"
#include "os/directory.hpp"
#include "os/files.hpp"
#include "os/record_file.hpp"
#include "reader/navigation.hpp"
#include "reader/position.hpp"
#include "reader/reader_window.hpp"
#include "records/book_records.hpp"
#include "records/footnote_record.hpp"

namespace annotations {
namespace {

// The footnote editor works on text lines 17 and 18 of the reader window while the pane is
// open: screen rows 20 and 21, columns 17 to 76.
constexpr int kLeft = 17;
constexpr int kRight = 76;
constexpr int kTop = 20;
constexpr int kBottom = 21;

}  // namespace

Footnotes::Footnotes(core::Core& core) : core_(core) {
  const reader::ReaderMenus& menus = core_.window.menus();
  menus.edit_footnote.attach([this] { core_.navigation.pass_key('E'); });
  menus.footnote_toggle.attach([this] { core_.position.toggle_footnote_pane(); });
  core_.window.quick_keys.attach('E', [this] { edit_footnote_command(); });
}

std::int32_t Footnotes::records_needed() {
  records::BookFile book(core_.directory.resolve_inside(core_.state.book.current_book_file));
  records::DirectoryBuffer trailer{};
  book.read_trailer(trailer);
  return records::footnote_records_needed(book, records::ConstTrailerRecord(trailer));
}

void Footnotes::edit_footnote_command() {
  core::trapped(core::location::footnotes, [&] {
    core::State& state = core_.state;
    const std::string& footnote_file = state.book.footnote_file;
    bool pane_was_open = state.page.footnote_pane_open;
    if (!core_.directory.file_exists(footnote_file)) {
      std::string question = "File\r\r" + footnote_file + "  Needed\r\rMake It ???";
      if (core_.ui.message_box(question, forms::box::ok_cancel) != forms::box::ok) {
        state.page.comment_shown = false;
        return;
      }
      if (!create_footnote_file()) return;
    }
    state.page.footnote_pane_open = true;
    core_.position.show_selected_page();
    edit_footnote();
    state.navigation.pending_page_index = core_.window.selected_page();
    state.page.footnote_pane_open = pane_was_open;
    core_.window.reset_line_colours();
    core_.position.show_selected_page();
    core_.window.focus_page_list();
    state.navigation.suppress_chapter_mode = true;
  });
}

bool Footnotes::create_footnote_file() {
  reader::ReaderWindow& window = core_.window;
  const std::string& footnote_file = core_.state.book.footnote_file;
  window.show_progress("...Standby...");
  core_.ui.refresh();
  // One empty record for each page the book's chapters really hold: a damaged trailer that
  // claims more pages than the file has makes no larger a file.
  std::int32_t count = records_needed();
  records::FootnoteBuffer empty = records::blank_footnote();
  try {
    // Made whole under another name and put in place only if no other reader made it
    // meanwhile; a file that is there by then is used as it is.
    os::create_file_once(core_.directory.resolve_for_writing(footnote_file), empty,
                         static_cast<std::uint64_t>(count));
  } catch (const os::Failure& failure) {
    window.hide_progress();
    core_.ui.message_box("File\r\r" + footnote_file + "  NOT Made\r\r" + failure.message());
    return false;
  }
  window.hide_progress();
  window.menus().footnote_toggle.visible = true;
  return true;
}

void Footnotes::edit_footnote() {
  core::State& state = core_.state;
  if (!state.page.footnote_pane_open) return;
  reader::ReaderWindow& window = core_.window;
  window.set_status_text("[ Esc - Exit No Changes ]    [ F10 - Save Exit ]");
  // The editor works on the cells as they are on the screen: draw the window first.
  core_.ui.render_now();
  records::ConstFootnoteRecord note = core_.position.read_footnote(state.book.book_page_index);
  std::string text = std::string(note.footnote_line1()) + std::string(note.footnote_line2());
  for (;;) {
    EditResult result = edit_region(core_.ui, editor_state_, kLeft, kRight, kTop, kBottom, text);
    if (result.exit_code == edit_abandoned) break;
    try {
      save_footnote(result.text);
      break;
    } catch (const os::Failure& failure) {
      // Nothing typed is lost: the editor opens again on the text, for F10 once more or Esc.
      core_.ui.message_box("Footnote NOT Saved\r\r" + failure.message() +
                           "\r\r[ F10 - Save Exit ]    [ Esc - Exit No Changes ]");
      text = result.text;
      core_.ui.render_now();
    }
  }
  window.show_reading_status();
}

void Footnotes::save_footnote(std::string_view edited) {
  core::State& state = core_.state;
  // The record as the editor read it: only its lines and stamp change.
  records::FootnoteBuffer buffer = state.buffers.footnote;
  records::FootnoteRecord record(buffer);
  record.set_footnote_line1(edited.substr(0, records::footnote_line_width));
  record.set_footnote_line2(edited.substr(records::footnote_line_width, records::footnote_line_width));
  record.set_footnote_stamp(saved_footnote_stamp);
  os::RecordFile file(core_.directory.resolve_inside(state.book.footnote_file),
                      records::footnote_record_size, os::RecordFile::Access::read_write);
  // A short file grows to the page's record; a page a damaged book places beyond the pages
  // the book really holds has no record, and the file is not stretched to reach one.
  const std::int64_t page = state.book.book_page_index;
  if (page < 1 || (page > file.record_count() && page > records_needed())) throw os::Failure(63);
  file.write(page, buffer);
  file.sync();
  file.close();
  state.buffers.footnote = buffer;
}

}  // namespace annotations
