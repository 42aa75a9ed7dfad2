/*
 * Keeps the places the reader jumped from, newest first, and goes back to a chosen one.
 * push_return_point fills slot 1 of points_ after moving the older points up, and rebuild_list
 * copies the points that have a caption into the list box. List entries and slots therefore do not
 * always have the same number, and return_to_point and return_to_position convert between them.
 * return_command shows the list as a modal window, where a result code of 27 means that the user
 * gave up, and go_back_to restores the stored place.
 */
#include "search/return_points.hpp"

#include <algorithm>

#include "app/app.hpp"
#include "app/failure_trap.hpp"
#include "forms/keys.hpp"
#include "text/number_text.hpp"
#include "text/numbers.hpp"

namespace search {

Form8::Form8() : forms::Form("Form8", 15, 2, 20, 21) {
  List1 = &add<forms::ListBox>("List1", 0, 0, 20, 21);
  List1->border = true;  // the list floats over the page text
  active_control = List1;
}

ReturnPoints::ReturnPoints(app::App& app) : app_(app) {
  forms::ListBox& l = list();
  l.on_got_focus = [this] {
    // Gives Enter an entry to act on when nothing has been selected yet.
    if (list().count() > 0 && list().list_index() < 0) list().set_list_index(0);
  };
  l.on_key_down = [this](int& code, int shift) { key_down(code, shift); };
  l.on_mouse_down = [this](int button, int, int, int) { mouse_down(button); };
}

void ReturnPoints::push_return_point() {
  reader::Form2& f = app_.form2();
  if (f.retsearch->enabled) f.Label29->visible = true;
  // Runs from the oldest slot down, so that each point is read before it is overwritten. The point
  // in the last slot drops out, and slot 1 receives the blank slot 0.
  for (int p = capacity; p >= 1; --p) points_[static_cast<std::size_t>(p)] = points_[static_cast<std::size_t>(p - 1)];
  ReturnPoint& now = points_[1];
  int page_index = f.List1->list_index();
  int chapter_index = f.List3->list_index();
  now.book_file = app_.current_book_file;
  now.caption = f.Label19->caption;
  now.page_index = static_cast<float>(page_index);
  now.chapter_index = static_cast<float>(chapter_index);
  now.line = static_cast<float>(app_.line_marker);
  now.chapter_number = static_cast<float>(chapter_index + 1);
  now.chapter_scroll_value = static_cast<float>(f.VScroll2->value);
  now.chapter_scroll_max = static_cast<float>(f.VScroll2->maximum);
  // The page's number in the whole book, from 1: with 40 pages before the chapter, list index 2
  // gives 40 + 2 + 1 = 43.
  now.page_record =
      static_cast<float>(static_cast<std::int64_t>(app_.reader.first_page_before()) + page_index + 1);
  // Slot 0 is only the source of the blank that the next shift moves into slot 1.
  points_[0] = ReturnPoint{};
  rebuild_list();
}

void ReturnPoints::rebuild_list() {
  forms::ListBox& l = list();
  l.clear();
  std::size_t longest = 0;
  bool any = false;
  for (int p = 1; p <= capacity; ++p) {
    const std::string& caption = points_[static_cast<std::size_t>(p)].caption;
    if (caption.empty()) continue;
    l.add_item(caption);
    longest = std::max(longest, caption.size());
    any = true;
  }
  // A longest caption of 12 characters gives a width of 17, and three entries give a height of 5.
  // An empty list keeps 4 by 4.
  int width = any ? static_cast<int>(longest) + 1 + 4 : 4;
  int height = std::max(4, l.count() + 2);
  form8.width = width;
  l.width = width;
  form8.height = height;
  l.height = height;
  app_.form2().Label29->caption = "R-" + text::number_plain(l.count());
}

void ReturnPoints::clear() {
  points_.fill(ReturnPoint{});
  list().clear();
}

// Enter ends the window with the selected entry, Escape with result code 27. Both zero the key
// code so that it has no further effect.
void ReturnPoints::key_down(int& code, int) {
  if (code == forms::key::enter) {
    code = 0;
    app_.ui.end_modal(form8, 1);
  } else if (code == forms::key::escape) {
    code = 0;
    app_.result_code = 27;
    app_.ui.end_modal(form8, 0);
  }
}

void ReturnPoints::mouse_down(int button) {
  // The left button has selected the entry under the pointer by then.
  if (button == 2) app_.result_code = 27;
  app_.ui.end_modal(form8, button == 2 ? 0 : 1);
}

void ReturnPoints::return_command() {
  if (list().count() == 0) return;
  app_.ui.show_modal(form8);
  // The abort is read from the result code, not from the modal answer, and reset here so that the
  // next return is not taken as aborted.
  if (app_.result_code == 27) {
    app_.result_code = 0;
    return;
  }
  return_to_point();
}

void ReturnPoints::return_to_point() {
  // Without a selection the newest point is used.
  int chosen = std::max(0, list().list_index());
  // The i-th entry belongs to the (i + 1)-th point with a caption, counted from the newest.
  const ReturnPoint* point = nullptr;
  // With captions in slots 1 and 3 but none in slot 2, entry 0 is slot 1 and entry 1 is slot 3.
  for (int p = 1, seen = 0; p <= capacity && point == nullptr; ++p) {
    if (points_[static_cast<std::size_t>(p)].caption.empty()) continue;
    if (seen++ == chosen) point = &points_[static_cast<std::size_t>(p)];
  }
  if (point == nullptr) return;
  go_back_to(*point);  // a copy: opening a book must not change what is applied
}

void ReturnPoints::return_to_position(int position) {
  if (position < 1 || position > capacity) return;
  // The list holds the points that have a caption, newest first.
  int entry = 0;
  // The reverse count: position 3 with an empty slot 2 is entry 1. A point without a caption has
  // no entry, so the selection then stays as it is.
  for (int p = 1; p < position; ++p)
    if (!points_[static_cast<std::size_t>(p)].caption.empty()) ++entry;
  const ReturnPoint& point = points_[static_cast<std::size_t>(position)];
  if (!point.caption.empty()) list().set_list_index(entry);
  go_back_to(point);
}

void ReturnPoints::go_back_to(ReturnPoint target) {
  reader::Form2& f = app_.form2();
  forms::ListBox& l = list();
  // The book has to be open before the chapter and page numbers below mean anything.
  if (target.book_file != app_.current_book_file) {
    int found = app_.books.installed_book_position(target.book_file);
    if (found == 0) return;  // the point's book is no longer installed
    f.List2->set_list_index(found - 1);
    app_.books.open_book(found);
    app_.reader.open_chapter(1);
    app_.reader.show_page(static_cast<std::int64_t>(app_.page_base) + 1);
  }
  f.Label19->caption = target.caption;
  if (!target.caption.empty()) f.Label19->visible = true;
  using text::saturating_int;
  // The chapter is opened before the page index is set, as that index counts within the chapter's
  // pages.
  app_.reader.open_chapter(saturating_int(target.chapter_number));
  f.List1->set_list_index(saturating_int(target.page_index));
  f.List3->set_list_index(saturating_int(target.chapter_index));
  // The maximum goes first, so that the value is not measured against the range of the chapter
  // shown before.
  f.VScroll2->maximum = saturating_int(target.chapter_scroll_max);
  f.VScroll2->value = saturating_int(target.chapter_scroll_value);
  app_.reader.show_page(saturating_int(target.page_record));
  app_.line_marker = saturating_int(target.line);
  // A line of 0 means that no line was marked when the point was stored.
  if (app_.line_marker > 0) {
    app_.reader.set_marker_colours();
    app_.reader.select_line();
  }
  f.Label29->caption = "R-" + text::number_plain(l.count());
  app_.reader.set_chapter_select_mode(false);
  app_.search_stopped = app::flag_true;
}

}  // namespace search
