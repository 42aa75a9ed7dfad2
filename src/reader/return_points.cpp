/*
 * Saves reading positions in a fixed array, newest at 1, and takes the reader back to one of them.
 * A push shifts the array, fills slot 1 from the window and rebuilds the list from the points that
 * have a caption, so list entries and array positions run apart wherever a caption is empty. The
 * return command shows that list as a modal form, which a key or mouse button ends, and the entry
 * is then mapped back to its point. The ways back meet in go_back_to, which restores book,
 * chapter, page and line in that order.
 */
#include "reader/return_points.hpp"

#include <algorithm>

#include "core/core.hpp"
#include "core/state.hpp"
#include "forms/keys.hpp"
#include "forms/ui.hpp"
#include "reader/position.hpp"
#include "reader/reader_window.hpp"
#include "text/numbers.hpp"

namespace reader {

Form8::Form8() : forms::Form("Form8", 15, 2, 20, 21) {
  List1 = &add<forms::ListBox>("List1", 0, 0, 20, 21);
  List1->border = true;  // the list floats over the page text
  active_control = List1;
}

ReturnPoints::ReturnPoints(core::Core& core) : core_(core) {
  core_.window.quick_keys.attach('R', [this] { return_command(); });
  forms::ListBox& l = list();
  l.on_got_focus = [this] {
    if (list().count() > 0 && list().list_index() < 0) list().set_list_index(0);
  };
  l.on_key_down = [this](int& code, int shift) { key_down(code, shift); };
  l.on_mouse_down = [this](int button, int, int, int) { mouse_down(button); };
}

void ReturnPoints::push_return_point() {
  ReaderWindow& window = core_.window;
  if (window.menus().return_to_start.enabled) window.show_return_count();
  // Runs from the oldest end down, so each point is copied before its slot is overwritten: slot 19
  // takes 18 and its former point is lost, and slot 1 takes the blank slot 0.
  for (int p = capacity; p >= 1; --p) points_[static_cast<std::size_t>(p)] = points_[static_cast<std::size_t>(p - 1)];
  ReturnPoint& now = points_[1];
  int page_index = window.selected_page();
  int chapter_index = window.selected_chapter();
  now.book_file = core_.state.book.current_book_file;
  now.caption = window.return_label();
  now.page_index = static_cast<float>(page_index);
  now.chapter_index = static_cast<float>(chapter_index);
  now.line = static_cast<float>(core_.state.page.line_marker);
  now.chapter_number = static_cast<float>(chapter_index + 1);
  now.chapter_scroll_value = static_cast<float>(window.chapter_bar_value());
  now.chapter_scroll_max = static_cast<float>(window.chapter_bar_maximum());
  // With 40 pages before the chapter and index 2 this gives record 43; the sum is made in 64 bits,
  // so it cannot overflow an int.
  now.page_record = static_cast<float>(
      static_cast<std::int64_t>(core_.position.first_page_before()) + page_index + 1);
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
  // A longest caption of 12 characters gives width 17; five entries give height 7, a single one
  // the minimum of 4.
  int width = any ? static_cast<int>(longest) + 1 + 4 : 4;
  int height = std::max(4, l.count() + 2);
  form8.width = width;
  l.width = width;
  form8.height = height;
  l.height = height;
  core_.window.set_return_count(l.count());
}

void ReturnPoints::clear() {
  points_.fill(ReturnPoint{});
  list().clear();
}

void ReturnPoints::key_down(int& code, int) {
  if (code == forms::key::enter) {
    code = 0;
    core_.ui.end_modal(form8, point_chosen);
  } else if (code == forms::key::escape) {
    code = 0;
    core_.ui.end_modal(form8, list_cancelled);
  }
}

void ReturnPoints::mouse_down(int button) {
  // The left button has selected the entry under the pointer by then.
  core_.ui.end_modal(form8, button == 2 ? list_cancelled : point_chosen);
}

void ReturnPoints::return_command() {
  if (list().count() == 0) return;
  if (core_.ui.show_modal(form8) == list_cancelled) return;
  return_to_point();
}

void ReturnPoints::return_to_point() {
  int chosen = std::max(0, list().list_index());
  // The i-th entry belongs to the (i + 1)-th point with a caption, counted from the newest.
  const ReturnPoint* point = nullptr;
  // With captions on points 1 and 3 but not 2, entry 1 is point 3, since `seen` counts captioned
  // points only.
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
  // The reverse of the mapping in return_to_point: the entry is the number of captioned points
  // newer than this one.
  for (int p = 1; p < position; ++p)
    if (!points_[static_cast<std::size_t>(p)].caption.empty()) ++entry;
  const ReturnPoint& point = points_[static_cast<std::size_t>(position)];
  if (!point.caption.empty()) list().set_list_index(entry);
  go_back_to(point);
}

void ReturnPoints::go_back_to(ReturnPoint target) {
  ReaderWindow& window = core_.window;
  Position& position = core_.position;
  core::State& state = core_.state;
  // An unknown book ends the return before the window is touched. The position found counts from 1
  // and the book list from 0, hence the minus one.
  if (target.book_file != state.book.current_book_file) {
    int found = core_.position.installed_book_position(target.book_file);
    if (found == 0) return;  // the point's book is no longer installed
    window.select_book(found - 1);
    position.open_book_at_first_page(found);
  }
  window.set_return_label(target.caption);
  if (!target.caption.empty()) window.show_return_label();
  using text::saturating_int;
  // The chapter comes before the page, because page_index counts within the chapter's own page
  // list.
  position.open_chapter(saturating_int(target.chapter_number));
  window.select_page(saturating_int(target.page_index));
  window.select_chapter(saturating_int(target.chapter_index));
  window.set_chapter_bar(saturating_int(target.chapter_scroll_max),
                         saturating_int(target.chapter_scroll_value));
  position.show_page(saturating_int(target.page_record));
  state.page.line_marker = saturating_int(target.line);
  if (state.page.line_marker > 0) {
    window.set_marker_colours();
    position.select_line();
  }
  window.set_return_count(list().count());
  window.set_chapter_select_mode(false);
  state.navigation.search_stopped = true;
}

}  // namespace reader
