/*
 * Shows the comment record that belongs to the page on display, and switches back to the book
 * page. The constructor wires the menu items, the C key and the book-opened notice. Opening a book
 * rebuilds the menu from the files found in the directory. Both toggling and choosing a file lead
 * to show_comment, which reads whichever file name the book state holds at that moment.
 */
#include "annotations/comments.hpp"

#include <string>
#include <vector>

#include "core/core.hpp"
#include "core/failure_trap.hpp"
#include "core/notices.hpp"
#include "core/state.hpp"
#include "forms/menu.hpp"
#include "os/directory.hpp"
#include "reader/position.hpp"
#include "reader/reader_window.hpp"
#include "records/book_records.hpp"
#include "text/number_text.hpp"
#include "text/strings.hpp"

namespace annotations {
namespace {

// The comment file's name up to and including its ".".
std::string comment_base(const std::string& comment_file) {
  // "ABC.CMT" gives "ABC.". A name without a dot gives an empty string, because npos + 1 wraps to
  // 0.
  return comment_file.substr(0, comment_file.find('.') + 1);
}

bool is_main_comment_file(const std::string& name) {
  // Names shorter than three characters are compared whole, since size() - 3 would wrap around.
  return text::iequals(name.substr(name.size() >= 3 ? name.size() - 3 : 0), "CMT");
}

}  // namespace

Comments::Comments(core::Core& core) : core_(core) {
  const reader::ReaderMenus& menus = core_.window.menus();
  menus.comments_toggle.attach([this] { toggle_comment(); });
  // The index is captured by value, so each menu item keeps its own number after the loop ends.
  for (std::size_t i = 0; i < menus.comment_files.size(); ++i)
    menus.comment_files[i]->attach([this, i] { select_comment_file(static_cast<int>(i)); });
  core_.window.quick_keys.attach('C', [this] { toggle_comment(); },
                                 [&menus] { return menus.comments_toggle.visible; });
  core_.notices.book_opened.subscribe([this] { build_comment_menu(); });
}

void Comments::build_comment_menu() {
  const reader::ReaderMenus& menus = core_.window.menus();
  std::vector<std::string> alternates;
  for (auto& m : core_.directory.list_matching(comment_base(core_.state.book.comment_file) + "CM*"))
    if (!is_main_comment_file(m)) alternates.push_back(m);
  if (alternates.empty()) {
    menus.comment_sets.visible = false;
    return;
  }
  menus.comment_sets.visible = true;
  // Everything but item 0 is hidden first, or digits shown for the previous book would stay.
  for (std::size_t i = 0; i < menus.comment_files.size(); ++i) menus.comment_files[i]->visible = i == 0;
  for (auto& m : alternates) {
    char last = m.back();
    // The last character picks the item: "ABC.CM3" shows item 3. A name with any other ending adds
    // no item.
    if (last >= '1' && last <= '9')
      menus.comment_files[static_cast<std::size_t>(last - '0')]->visible = true;
  }
}

std::int64_t Comments::selected_record() const {
  // Records count from 1: with 10 from first_page_before() and a selected index of 2, the record
  // is 10 + 2 + 1 = 13.
  return static_cast<std::int64_t>(core_.position.first_page_before()) +
         core_.window.selected_page() + 1;
}

void Comments::show_comment() {
  core::trapped(core::location::comments, [&] {
    core::State& state = core_.state;
    // Must be taken before the comment is read, because the comment record replaces the book page
    // in the same buffer.
    const std::string page_number =
        text::number_text(records::ConstPageRecord(state.buffers.page).number_field());
    state.page.line_marker = 0;
    core_.window.reset_line_colours();
    core_.position.read_comment_record(selected_record());
    const std::string& file = state.book.comment_file;
    // The page buffer now holds the comment, so this second number_field() is the comment's own.
    core_.window.show_comment_labels(
        is_main_comment_file(file) ? std::string() : file, page_number,
        text::number_text(records::ConstPageRecord(state.buffers.page).number_field()));
    core_.position.draw_page_lines();
  });
}

void Comments::toggle_comment() {
  core::PageDisplay& page = core_.state.page;
  // A chapter without pages has no page to comment on.
  if (core_.window.page_count() == 0) return;
  if (!page.comment_shown) {
    // Remembered before the pane is closed, so that leaving the comment can open it again.
    footnote_pane_saved_ = page.footnote_pane_open;
    page.footnote_pane_open = false;
    show_comment();
    page.comment_shown = true;
    return;
  }
  // The pane flag is restored before the page is shown, so the page is drawn with it.
  if (footnote_pane_saved_) page.footnote_pane_open = true;
  core_.position.show_selected_page();
  page.comment_shown = false;
}

void Comments::select_comment_file(int i) {
  if (core_.window.page_count() == 0) return;
  std::string& file = core_.state.book.comment_file;
  // The reference changes the book state itself, so later toggles use the chosen file too:
  // "ABC.CMT" with i = 3 becomes "ABC.CM3".
  file = comment_base(file) + (i == 0 ? std::string("CMT") : "CM" + std::to_string(i));
  if (core_.directory.file_exists(file)) show_comment();
  core_.state.page.comment_shown = true;
}

}  // namespace annotations
