/*
 * Drives the reader window's book list: the menu entry shows and focuses it, and its keys and
 * mouse buttons meet in key_down, which opens, cancels or removes. List entries count from 0 but
 * discovery.book_files from 1, so lookups add one. Removal changes the directory first and then
 * has the book store rebuild both.
 */
#include "bookstore/book_list.hpp"

#include "bookstore/book_store.hpp"
#include "core/exit_report.hpp"
#include "core/core.hpp"
#include "core/failure_trap.hpp"
#include "core/notices.hpp"
#include "core/state.hpp"
#include "forms/control.hpp"
#include "forms/keys.hpp"
#include "forms/menu.hpp"
#include "forms/ui.hpp"
#include "os/directory.hpp"
#include "reader/position.hpp"
#include "reader/reader_window.hpp"
#include "reader/return_points.hpp"
#include "records/book_records.hpp"

namespace bookstore {

// The handlers capture this, so the object must stay alive and in place for as long as the window
// can call them.
BookList::BookList(core::Core& core) : core_(core) {
  core_.window.menus().book_select.attach([this] { newbook(); });
  forms::ListBox& l = core_.window.book_list();
  l.on_key_down = [this](int& code, int shift) {
    core::trapped(core::location::book_list_keys, [&] { key_down(code, shift); });
  };
  l.on_mouse_down = [this](int button, int, int, int) {
    core::trapped(core::location::book_list_keys, [&] {
      // Button 1 takes the path of Enter and another button that of Escape.
      int code = button == 1 ? forms::key::enter : forms::key::escape;
      key_down(code, 0);
    });
  };
  l.on_lost_focus = [this] {
    core_.window.book_list().visible = false;
    select_open_book();
  };
}

// Matches by file name; when no entry has the open book's name, the selection stays as it is.
void BookList::select_open_book() {
  forms::ListBox& l = core_.window.book_list();
  const core::State& state = core_.state;
  for (int i = 0; i < l.count(); ++i) {
    if (state.discovery.book_files.at(static_cast<std::size_t>(i + 1)) == state.book.current_book_file) {
      l.set_list_index(i);
      return;
    }
  }
}

void BookList::newbook() {
  forms::ListBox& l = core_.window.book_list();
  l.visible = true;
  core_.ui.set_focus(l);
  core_.state.page.line_marker = 0;
}

void BookList::open_selected_book() {
  core_.window.hide_return_count();
  core_.position.open_book_at_first_page(core_.window.selected_book() + 1);
}

void BookList::open_selected_and_close() {
  open_selected_book();
  core_.window.book_list().visible = false;
  core_.notices.book_list_closed.publish();
}

void BookList::key_down(int& code, int shift) {
  (void)shift;
  switch (code) {
    case forms::key::enter:
      open_selected_and_close();
      break;
    case forms::key::escape:
      core_.window.book_list().visible = false;
      select_open_book();
      core_.notices.book_list_closed.publish();
      break;
    case forms::key::del:
      remove_selected_book();
      break;
    default:
      break;
  }
  // Removal hides all forms before it deletes files, and this brings them back.
  core_.ui.show_all_forms();
}

void BookList::remove_selected_book() {
  reader::ReaderWindow& window = core_.window;
  int b = window.selected_book() + 1;
  // A selected_book() of -1 gives 0 here, and slot 0 of book_files never holds a book.
  if (b < 1) return;
  const std::string arrow = std::string{static_cast<char>(196), static_cast<char>(16)};
  std::string book = core_.state.discovery.book_files.at(static_cast<std::size_t>(b));
  std::string question = "Do you Want to Remove\r\r" + window.selected_book_title() + "\r\rFile " +
                         arrow + " " + book;
  // No file has been touched yet, so an answer other than OK leaves everything as it was.
  if (core_.ui.message_box(question, forms::box::ok_cancel) != forms::box::ok) return;
  core_.ui.hide_all_forms();
  os::Directory& directory = core_.directory;
  directory.remove_file(book);
  // The book's marks and hyperflags go with it; its comments, footnotes and footnote switch
  // stay.
  for (const char* ext : {"HRK", "MRK"}) {
    std::string companion = records::companion_name(book, ext);
    if (directory.file_exists(companion)) directory.remove_file(companion);
  }
  directory.remove_matching("*.TMP");
  // The scan must come after the deletions: it rebuilds the list without the removed book and
  // selects entry 0, so open_selected_book below opens book 1.
  core_.books.scan_books();
  if (window.book_count() == 0) core_.exit.exit_report();
  core_.return_points.clear();
  open_selected_book();
}

}  // namespace bookstore
