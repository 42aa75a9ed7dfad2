#include "bookstore/book_list.hpp"

#include "app/app.hpp"
#include "app/failure_trap.hpp"
#include "forms/keys.hpp"

namespace bookstore {

namespace {

// The title line is made from the book list's selected entry, so a list left without opening
// a book goes back to the entry of the book that is open.
void select_open_book(app::App& app) {
  forms::ListBox& l = *app.form2().List2;
  for (int i = 0; i < l.count(); ++i) {
    if (app.book_files.at(static_cast<std::size_t>(i + 1)) == app.current_book_file) {
      l.set_list_index(i);
      return;
    }
  }
}

}  // namespace

BookList::BookList(app::App& app) : app_(app) {
  app_.form2().newbook->attach([this] { newbook(); });
  forms::ListBox& l = *app_.form2().List2;
  l.on_key_down = [this](int& code, int shift) {
    app::trapped(app::location::book_list_keys, [&] { key_down(code, shift); });
  };
  l.on_mouse_down = [this](int button, int, int, int) {
    app::trapped(app::location::book_list_keys, [&] {
      int code = button == 1 ? forms::key::enter : forms::key::escape;
      key_down(code, 0);
    });
  };
  l.on_lost_focus = [this] {
    app_.form2().List2->visible = false;
    select_open_book(app_);
  };
}

void BookList::newbook() {
  reader::Form2& f = app_.form2();
  f.List2->visible = true;
  app_.ui.set_focus(*f.List2);
  app_.line_marker = 0;
}

void BookList::open_selected_book() {
  reader::Form2& f = app_.form2();
  f.Label29->visible = false;
  app_.books.open_book(f.List2->list_index() + 1);
  app_.reader.open_chapter(1);
  app_.reader.show_page(static_cast<std::int64_t>(app_.page_base) + 1);
}

void BookList::key_down(int& code, int shift) {
  (void)shift;
  reader::Form2& f = app_.form2();
  switch (code) {
    case forms::key::enter:
      open_selected_book();
      f.List2->visible = false;
      app_.marks.load_marker_list();
      break;
    case forms::key::escape:
      f.List2->visible = false;
      select_open_book(app_);
      app_.marks.load_marker_list();
      break;
    case forms::key::del:
      remove_selected_book();
      break;
    default:
      break;
  }
  app_.ui.show_all_forms();
}

void BookList::remove_selected_book() {
  reader::Form2& f = app_.form2();
  int b = f.List2->list_index() + 1;
  if (b < 1) return;
  const std::string arrow = std::string{static_cast<char>(196), static_cast<char>(16)};
  std::string book = app_.book_files.at(static_cast<std::size_t>(b));
  std::string question = "Do you Want to Remove\r\r" + f.List2->text() + "\r\rFile " + arrow +
                         " " + book;
  if (app_.ui.message_box(question, forms::box::ok_cancel) != forms::box::ok) return;
  app_.ui.hide_all_forms();
  app_.directory.remove_file(book);
  // The book's marks and hyperflags go with it; its comments, footnotes and footnote switch
  // stay.
  for (const char* ext : {"HRK", "MRK"}) {
    std::string companion = records::companion_name(book, ext);
    if (app_.directory.file_exists(companion)) app_.directory.remove_file(companion);
  }
  app_.directory.remove_matching("*.TMP");
  app_.books.scan_books();
  if (f.List2->count() == 0) app_.exit.exit_report();
  app_.search.clear_return_points();
  open_selected_book();
}

}  // namespace bookstore
