#include "annotations/footnotes.hpp"

#include <algorithm>

#include "annotations/region_editor.hpp"
#include "app/app.hpp"
#include "app/failure_trap.hpp"
#include "os/files.hpp"
#include "os/record_file.hpp"

namespace annotations {
namespace {

// The footnote editor works on text lines 17 and 18 of the reader window while the pane is
// open: screen rows 20 and 21, columns 17 to 76.
constexpr int kLeft = 17;
constexpr int kRight = 76;
constexpr int kTop = 20;
constexpr int kBottom = 21;

}  // namespace

Footnotes::Footnotes(app::App& app) : app_(app) {
  reader::Form2& f = app_.form2();
  f.meneditfoot->attach([this] { app_.navigation.pass_key('E'); });
  f.mensplitscreen->attach([this] { toggle_footnote_pane(); });
  app_.reader.quick_keys.attach('E', [this] { edit_footnote_command(); });
}

records::ConstFootnoteRecord Footnotes::read_footnote(std::int64_t n) {
  footnote_buffer = records::blank_footnote();
  if (n >= 1 && app_.directory.file_exists(app_.footnote_file)) {
    os::RecordFile file(app_.directory.resolve_inside(app_.footnote_file), records::footnote_record_size,
                        os::RecordFile::Access::read);
    // Past the end the file would give zeros; the footnote is empty there (blank lines).
    if (n <= file.record_count()) file.read(n, footnote_buffer);
  }
  return records::ConstFootnoteRecord(footnote_buffer);
}

std::int32_t Footnotes::records_needed() {
  records::BookFile book(app_.directory.resolve_inside(app_.current_book_file));
  records::DirectoryBuffer trailer{};
  book.read_trailer(trailer);
  return records::footnote_records_needed(book, records::ConstTrailerRecord(trailer));
}

void Footnotes::toggle_footnote_pane() {
  if (!app_.directory.file_exists(app_.footnote_file)) return;
  app_.line_marker = 0;
  app_.reader.reset_line_colours();
  app_.footnote_pane_open = !app_.footnote_pane_open;
  app_.navigation.show_selected_page();
}

void Footnotes::edit_footnote_command() {
  app::trapped(app::location::footnotes, [&] {
    reader::Form2& f = app_.form2();
    bool pane_was_open = app_.footnote_pane_open;
    if (!app_.directory.file_exists(app_.footnote_file)) {
      std::string question = "File\r\r" + app_.footnote_file + "  Needed\r\rMake It ???";
      if (app_.ui.message_box(question, forms::box::ok_cancel) != forms::box::ok) {
        app_.comment_shown = false;
        return;
      }
      if (!create_footnote_file()) return;
    }
    app_.footnote_pane_open = true;
    app_.navigation.show_selected_page();
    edit_footnote();
    app_.pending_page_index = f.List1->list_index();
    app_.footnote_pane_open = pane_was_open;
    app_.reader.reset_line_colours();
    app_.navigation.show_selected_page();
    app_.ui.set_focus(*f.List1);
    app_.suppress_chapter_mode = app::flag_true;
  });
}

bool Footnotes::create_footnote_file() {
  reader::Form2& f = app_.form2();
  f.Label26->caption = "...Standby...";
  f.Label26->visible = true;
  app_.ui.refresh();
  // One empty record for each page the book's chapters really hold: a damaged trailer that
  // claims more pages than the file has makes no larger a file.
  std::int32_t count = records_needed();
  records::FootnoteBuffer empty = records::blank_footnote();
  try {
    // Made whole under another name and put in place only if no other reader made it
    // meanwhile; a file that is there by then is used as it is.
    os::create_file_once(app_.directory.resolve_for_writing(app_.footnote_file), empty,
                         static_cast<std::uint64_t>(count));
  } catch (const os::Failure& failure) {
    f.Label26->visible = false;
    app_.ui.message_box("File\r\r" + app_.footnote_file + "  NOT Made\r\r" + failure.message());
    return false;
  }
  f.Label26->visible = false;
  f.mensplitscreen->visible = true;
  return true;
}

void Footnotes::edit_footnote() {
  if (!app_.footnote_pane_open) return;
  reader::Form2& f = app_.form2();
  f.Label25->caption = "[ Esc - Exit No Changes ]    [ F10 - Save Exit ]";
  // The editor works on the cells as they are on the screen: draw the window first.
  app_.ui.render_now();
  records::ConstFootnoteRecord note = read_footnote(app_.book_page_index);
  std::string text = std::string(note.footnote_line1()) + std::string(note.footnote_line2());
  for (;;) {
    EditResult result = edit_region(app_.ui, app_.editor_state, kLeft, kRight, kTop, kBottom, text);
    if (result.exit_code == edit_abandoned) break;
    try {
      save_footnote(result.text);
      break;
    } catch (const os::Failure& failure) {
      // Nothing typed is lost: the editor opens again on the text, for F10 once more or Esc.
      app_.ui.message_box("Footnote NOT Saved\r\r" + failure.message() +
                          "\r\r[ F10 - Save Exit ]    [ Esc - Exit No Changes ]");
      text = result.text;
      app_.ui.render_now();
    }
  }
  f.Label25->caption = app_.status_line;
}

void Footnotes::save_footnote(std::string_view edited) {
  records::FootnoteBuffer buffer = footnote_buffer;
  records::FootnoteRecord record(buffer);
  record.set_footnote_line1(edited.substr(0, records::footnote_line_width));
  record.set_footnote_line2(edited.substr(records::footnote_line_width, records::footnote_line_width));
  record.set_footnote_stamp(saved_footnote_stamp);
  os::RecordFile file(app_.directory.resolve_inside(app_.footnote_file),
                      records::footnote_record_size, os::RecordFile::Access::read_write);
  // A short file grows to the page's record; a page a damaged book places beyond the pages
  // the book really holds has no record, and the file is not stretched to reach one.
  if (app_.book_page_index < 1 ||
      (app_.book_page_index > file.record_count() && app_.book_page_index > records_needed()))
    throw os::Failure(63);
  file.write(app_.book_page_index, buffer);
  file.sync();
  file.close();
  footnote_buffer = buffer;
}

}  // namespace annotations
