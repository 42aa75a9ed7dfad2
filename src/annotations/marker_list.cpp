/*
 * Runs the marker list as a modal form. choose() blocks in show_modal until go() or leave() ends
 * it with a result code, which becomes the true or false answer. Key and mouse handlers run inside
 * the failure trap and lead to those two or to the deletions, which Marks carries out. After a
 * single deletion or a refused kill, show_again either returns to the list or closes it when
 * empty.
 */
#include "annotations/marker_list.hpp"

#include <algorithm>

#include "annotations/marks.hpp"
#include "core/core.hpp"
#include "core/failure_trap.hpp"
#include "core/state.hpp"
#include "forms/keys.hpp"
#include "forms/ui.hpp"
#include "reader/reader_window.hpp"
#include "text/number_text.hpp"

namespace annotations {

Form7::Form7() : forms::Form("Form7", 15, 2, 20, 21) {
  List1 = &add<forms::ListBox>("List1", 0, 0, 20, 21);
  List1->sorted = true;
  List1->border = true;  // the list floats over the page text
  active_control = List1;
}

MarkerList::MarkerList(core::Core& core, Marks& marks) : core_(core), marks_(marks) {
  forms::ListBox& l = list();
  l.on_key_down = [this](int& code, int shift) {
    core::trapped(core::location::menu_command, [&] { key_down(code, shift); });
  };
  l.on_mouse_down = [this](int button, int, int, int) {
    core::trapped(core::location::menu_command, [&] { mouse_down(button); });
  };
  // The status line is borrowed while the list has the focus: the text found here is put back when
  // the focus goes.
  l.on_got_focus = [this] {
    saved_status_ = core_.window.status_text();
    core_.window.set_status_text(status_text);
  };
  l.on_lost_focus = [this] {
    core_.window.set_status_text(saved_status_);
    core_.state.navigation.suppress_chapter_mode = true;
  };
}

// Form and list get the same width, so the list fills its form: a longest name of 12 gives 16.
void MarkerList::fit_width(int longest_name) {
  int width = longest_name + 4;
  form7.width = width;
  list().width = width;
}

bool MarkerList::choose() {
  fit_height();
  // Any result other than list_left counts as a chosen mark.
  return core_.ui.show_modal(form7) != list_left;
}

void MarkerList::fit_height() {
  // Five entries give height 7; one entry gives 3, raised to 4; thirty give 32, cut to 21.
  int height = std::clamp(list().count() + 2, min_height, max_height);
  form7.height = height;
  list().height = height;
}

void MarkerList::key_down(int& code, int shift) {
  core_.window.set_marker_colours();
  switch (code) {
    case forms::key::enter:
      // code is a reference, so the zero reaches the caller in place of the key.
      code = 0;
      go();
      break;
    case forms::key::escape:
      code = 0;
      leave();
      break;
    case forms::key::del:
      code = 0;
      // Killing all needs Shift with no other modifier. Shift combined with another does nothing,
      // while Del without Shift deletes one entry.
      if (shift == forms::shift_state::shift)
        kill_all();
      else if ((shift & forms::shift_state::shift) == 0)
        delete_selected();
      break;
    default:
      break;
  }
}

void MarkerList::mouse_down(int button) {
  core_.window.set_marker_colours();
  if (button == 1) go();
  if (button == 2) leave();
}

void MarkerList::go() { core_.ui.end_modal(form7, mark_chosen); }

void MarkerList::leave() { core_.ui.end_modal(form7, list_left); }

void MarkerList::kill_all() {
  int count = list().count();
  std::string question =
      "   KILL ALL" + text::number_text(count) + " MARK" + (count > 1 ? "S" : "");
  int previous = list().list_index();
  if (core_.ui.message_box(question, forms::box::ok_cancel) != forms::box::ok) {
    show_again(previous);
    return;
  }
  marks_.kill_all_marks();
  leave();
}

void MarkerList::delete_selected() {
  int previous = list().list_index();
  // With no entry selected nothing is deleted, but show_again still runs and closes an empty list.
  if (list().count() > 0 && previous >= 0) {
    list().visible = false;
    marks_.delete_mark(list().text());
  }
  show_again(previous);
}

void MarkerList::show_again(int previous) {
  forms::ListBox& l = list();
  l.visible = true;
  if (l.count() == 0) {
    leave();
    return;
  }
  // After the last of five entries is deleted, previous is 4 and the count 4, so index 3 is
  // selected.
  l.set_list_index(std::min(previous, l.count() - 1));
  core_.ui.set_focus(l);
}

}  // namespace annotations
