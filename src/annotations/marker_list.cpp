#include "annotations/marker_list.hpp"

#include <algorithm>

#include "app/app.hpp"
#include "app/failure_trap.hpp"
#include "forms/keys.hpp"
#include "text/number_text.hpp"

namespace annotations {

Form7::Form7() : forms::Form("Form7", 15, 2, 20, 21) {
  List1 = &add<forms::ListBox>("List1", 0, 0, 20, 21);
  List1->sorted = true;
  List1->border = true;  // the list floats over the page text
  active_control = List1;
}

MarkerList::MarkerList(app::App& app) : app_(app) {
  forms::ListBox& l = list();
  l.on_key_down = [this](int& code, int shift) {
    app::trapped(app::location::menu_command, [&] { key_down(code, shift); });
  };
  l.on_mouse_down = [this](int button, int, int, int) {
    app::trapped(app::location::menu_command, [&] { mouse_down(button); });
  };
  l.on_got_focus = [this] {
    reader::Form2& f = app_.form2();
    saved_status_ = f.Label25->caption;
    f.Label25->caption = status_text;
  };
  l.on_lost_focus = [this] {
    app_.form2().Label25->caption = saved_status_;
    app_.suppress_chapter_mode = app::flag_true;
  };
}

void MarkerList::fit_width(int longest_name) {
  int width = longest_name + 4;
  form7.width = width;
  list().width = width;
}

void MarkerList::fit_height() {
  int height = std::clamp(list().count() + 2, min_height, max_height);
  form7.height = height;
  list().height = height;
}

void MarkerList::key_down(int& code, int shift) {
  app_.reader.set_marker_colours();
  switch (code) {
    case forms::key::enter:
      code = 0;
      go();
      break;
    case forms::key::escape:
      code = 0;
      leave();
      break;
    case forms::key::del:
      code = 0;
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
  app_.reader.set_marker_colours();
  if (button == 1) go();
  if (button == 2) leave();
}

void MarkerList::go() { app_.ui.end_modal(form7, 1); }

void MarkerList::leave() {
  app_.result_code = 27;
  app_.ui.end_modal(form7, 0);
}

void MarkerList::kill_all() {
  int count = list().count();
  std::string question =
      "   KILL ALL" + text::number_text(count) + " MARK" + (count > 1 ? "S" : "");
  int previous = list().list_index();
  if (app_.ui.message_box(question, forms::box::ok_cancel) != forms::box::ok) {
    show_again(previous);
    return;
  }
  app_.marks.kill_all_marks();
  leave();
}

void MarkerList::delete_selected() {
  int previous = list().list_index();
  if (list().count() > 0 && previous >= 0) {
    list().visible = false;
    app_.marks.delete_mark(list().text());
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
  l.set_list_index(std::min(previous, l.count() - 1));
  app_.ui.set_focus(l);
}

}  // namespace annotations
