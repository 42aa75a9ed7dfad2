#include "reader/navigation.hpp"

#include "app/app.hpp"
#include "app/failure_trap.hpp"
#include "forms/keys.hpp"
#include "text/number_text.hpp"
#include "text/numbers.hpp"

namespace reader {

using namespace forms;

namespace {

bool is_digit_key(int code) { return code >= '0' && code <= '9'; }

// A letter or digit typed with Ctrl or Alt held (Ctrl+S, Alt+1) types no character of the
// page list's commands: it is one of the "other keys".
bool is_held_character(int code, int shift) {
  return (shift & (shift_state::ctrl | shift_state::alt)) != 0 &&
         ((code >= 'A' && code <= 'Z') || is_digit_key(code));
}

// Stands for a key that starts no command and moves nothing.
constexpr int kOtherKey = -1;

}  // namespace

Navigation::Navigation(app::App& app) : app_(app) {
  wire_page_list();
  wire_chapter_list();
  wire_labels();
  app_.reader.quick_keys.attach('H', [this] { show_quick_key_legend(); });
}

void Navigation::pass_key(int code) { page_list_key_down(code, 0); }

// ---------------------------------------------------------------- positions

void Navigation::select_next_chapter() {
  ListBox& l = *app_.form2().List3;
  if (l.count() == 0) return;
  int i = l.list_index() + 1;
  l.set_list_index(i >= l.count() ? 0 : i);
}

void Navigation::show_selected_page() {
  Form2& f = app_.form2();
  app_.reader.show_page(static_cast<std::int64_t>(app_.reader.first_page_before()) +
                        f.List1->list_index() + 1);
}

void Navigation::next_page() {
  ListBox& l = *app_.form2().List1;
  if (l.list_index() < l.count() - 1) l.set_list_index(l.list_index() + 1);
  show_selected_page();
}

void Navigation::go_to_location() {
  Form2& f = app_.form2();
  records::ConstLocationRecord rec(app_.location_buffer);
  // The record's numbers are singles from a file: whole numbers in a sound record, anything
  // (NaN, 1E+30) in a damaged one; they become integers only through the checked conversion.
  using text::saturating_int;
  app_.reader.open_chapter(saturating_int(rec.chapter_number()));
  f.List1->set_list_index(saturating_int(rec.page_index()));
  f.List3->set_list_index(saturating_int(rec.chapter_index()));
  f.VScroll2->maximum = saturating_int(rec.chapter_scroll_max());
  f.VScroll2->value = saturating_int(rec.chapter_scroll_value());
  app_.reader.show_page(saturating_int(rec.page_record()));
  app_.line_marker = saturating_int(rec.line_marker());
  if (app_.line_marker > 0) app_.reader.set_marker_colours();
  app_.reader.select_line();
  app_.search_running = 0;
  app_.ui.set_focus(*f.List1);
}

void Navigation::capture_location() {
  Form2& f = app_.form2();
  if (f.List1->count() == 0) return;
  records::LocationRecord rec(app_.location_buffer);
  int page_index = f.List1->list_index();
  int chapter_index = f.List3->list_index();
  rec.set_book_file(app_.current_book_file);
  rec.set_page_record(
      static_cast<float>(static_cast<std::int64_t>(app_.reader.first_page_before()) + page_index + 1));
  rec.set_page_index(static_cast<float>(page_index));
  rec.set_chapter_index(static_cast<float>(chapter_index));
  rec.set_line_marker(static_cast<float>(app_.line_marker));
  rec.set_chapter_number(static_cast<float>(chapter_index + 1));
  rec.set_chapter_scroll_value(static_cast<float>(f.VScroll2->value));
  rec.set_chapter_scroll_max(static_cast<float>(f.VScroll2->maximum));
}

// ---------------------------------------------------------------- the page list

void Navigation::wire_page_list() {
  ListBox& l = *app_.form2().List1;
  l.on_got_focus = [this] { page_list_got_focus(); };
  l.on_key_down = [this](int& code, int shift) {
    app::trapped(app::location::page_list_keys, [&] { page_list_key_down(code, shift); });
  };
  l.on_key_press = [this](int& ch) { page_list_key_press(ch); };
  l.on_key_up = [this](int& code, int shift) {
    app::trapped(app::location::page_list_keys, [&] { page_list_key_up(code, shift); });
  };
  l.on_mouse_down = [this](int button, int, int, int) { page_list_mouse_down(button); };
  l.on_mouse_up = [this](int, int, int, int) { show_selected_page(); };
  // A wheel notch over the page list or the page text moves a page, as Up and Down do.
  auto wheel = [this](int direction) { wheel_as_key(*app_.form2().List1, direction); };
  l.on_mouse_wheel = wheel;
  app_.form2().Frame2->on_mouse_wheel = wheel;
}

void Navigation::wheel_as_key(forms::Control& list, int direction) {
  // Only while that list is where the keys go: a notch never moves the focus.
  if (app_.ui.focused() != &list) return;
  app_.ui.post_input(forms::KeyEvent{direction < 0 ? key::up : key::down, 0, 0});
}

void Navigation::page_list_got_focus() {
  Form2& f = app_.form2();
  // Coming back from the overview (a jump from it, or a mark chosen over it): the window it
  // took apart is whole again.
  if (f.Picture2->visible) app_.reader.set_chapter_select_mode(false);
  f.Picture2->visible = false;
  f.Frame2->visible = true;
  app_.reader.set_hit_colours();
  if (!app_.keep_highlights)
    app_.reader.reset_line_colours();
  else
    app_.search_running = 0;
  f.Label25->caption = app_.status_line;
}

void Navigation::page_list_key_down(int& code, int shift) {
  Form2& f = app_.form2();
  ReaderWindow& r = app_.reader;
  // Step 1: every key starts afresh.
  app_.keep_highlights = false;
  app_.auto_mark = false;
  app_.suppress_chapter_mode = 0;
  r.set_marker_colours();
  f.Label19->visible = false;
  f.Label19->caption.clear();
  int k = code == key::tab ? key::left : is_held_character(code, shift) ? kOtherKey : code;
  if (code == key::tab) code = key::none;  // handled here as Left, not as a focus move

  // Chapter wrap downwards and upwards.
  if (k == key::down && f.List1->list_index() == f.List1->count() - 1) {
    select_next_chapter();
    r.open_chapter(f.List3->list_index() + 1);
    app_.suppress_chapter_mode = app::flag_true;
    f.List1->set_list_index(-1);
  } else if (k == key::up && f.List1->list_index() == 0) {
    int c = f.List3->list_index() - 1;
    if (c < 0) c = f.List3->count() - 1;
    f.List3->set_list_index(c);
    r.open_chapter(c + 1);
    int last = f.List1->count() - 1;
    f.List1->set_list_index(last);
    app_.pending_page_index = last;
    app_.suppress_chapter_mode = app::flag_true;
  }

  bool marker_step = false;  // continue at the line marker drawing
  if (app_.reader.quick_keys.run(k)) {
    marker_step = true;
  } else {
    if (app_.search_running == 1) {
      // A stop request for the search, and nothing else: the list does not move either.
      app_.result_code = 1;
      app_.search.hide_stop_window();
      code = key::none;
      return;
    }
    switch (k) {
      case key::left:
        f.List1->set_list_index(0);
        select_next_chapter();
        app_.ui.set_focus(*f.List3);
        return;
      case 'X': app_.footnotes.toggle_footnote_pane(); break;
      case 'Q': app_.books.confirm_exit(); break;
      case key::right: case key::down: case key::home: case key::enter: case key::up:
      case key::page_down: case key::end: case 'K':
        r.reset_line_colours();
        app_.line_marker = 0;
        break;
      case 'B': case 'T': case 'M':
        r.reset_line_colours();
        app_.line_marker = k == 'B' ? 18 : k == 'T' ? 1 : 9;
        marker_step = true;
        break;
      case 'U':
        if (app_.line_marker > 0) {
          marker_up();
          marker_step = true;
        }
        break;
      case key::space:
        line_marker_space();
        marker_step = true;
        break;
      default: break;
    }
  }
  if (marker_step && !app_.footnote_pane_open) {
    r.select_line();
    r.refresh_lines();
  }
  if (k == '-') app_.colours.step_text_back_colour();
  if (k == '=') app_.colours.step_text_fore_colour();
  if (k == key::enter && f.List3->count() > 0) {
    select_next_chapter();
    app_.ui.set_focus(*f.List3);
  }
}

void Navigation::marker_up() {
  app_.reader.reset_line_colours();
  app_.line_marker = std::max(1, app_.line_marker - 1);
}

void Navigation::line_marker_space() {
  Form2& f = app_.form2();
  app_.reader.reset_line_colours();
  ++app_.line_marker;
  if (app_.line_marker <= 18) return;
  if (f.List1->list_index() >= f.List1->count() - 1) {
    select_next_chapter();
    open_selected_chapter();
    app_.suppress_chapter_mode = app::flag_true;
    return;
  }
  f.List1->set_list_index(f.List1->list_index() + 1);
  show_selected_page();
  app_.line_marker = 1;
}

void Navigation::page_list_key_press(int& ch) {
  if (ch == key::escape) app_.books.confirm_exit();
}

void Navigation::page_list_key_up(int& code, int shift) {
  if (app_.search_running != 0) return;
  Form2& f = app_.form2();
  if (app_.pending_page_index > 0) {
    f.List1->set_list_index(app_.pending_page_index);
    app_.pending_page_index = 0;
  }
  if (is_held_character(code, shift)) return;
  if (code == 'N' && f.List1->list_index() < f.List1->count() - 1)
    f.List1->set_list_index(f.List1->list_index() + 1);
  switch (code) {
    case key::down: case key::up: case key::right: case key::left: case key::end: case key::home:
    case key::page_down: case key::page_up: case 'N': case 'P':
      break;
    default:
      if (!is_digit_key(code)) return;
  }
  app_.reader.reset_line_colours();
  show_selected_page();
}

void Navigation::page_list_mouse_down(int button) {
  Form2& f = app_.form2();
  if (app_.search_running == 1) {
    app_.result_code = 1;
    app_.search.hide_stop_window();
    return;
  }
  app_.keep_highlights = false;
  app_.auto_mark = false;
  f.Label19->visible = false;
  f.Label19->caption.clear();
  f.Picture1->visible = false;
  app_.reader.reset_line_colours();
  app_.line_marker = 0;
  if (button == 2) next_page();
}

// ---------------------------------------------------------------- the chapter list

void Navigation::wire_chapter_list() {
  ListBox& l = *app_.form2().List3;
  l.on_got_focus = [this] { chapter_list_got_focus(); };
  l.on_key_down = [this](int& code, int shift) {
    app::trapped(app::location::page_list_keys, [&] { chapter_list_key_down(code, shift); });
  };
  l.on_key_press = [this](int& ch) {
    if (ch == key::escape) app_.books.confirm_exit();
  };
  l.on_key_up = [this](int&, int) { chapter_list_key_up(); };
  l.on_mouse_wheel = [this](int direction) { wheel_as_key(*app_.form2().List3, direction); };
  l.on_mouse_up = [this](int, int, int, int) {
    Form2& f = app_.form2();
    f.Label19->visible = false;
    f.Label19->caption.clear();
    open_selected_chapter();
  };
}

void Navigation::chapter_list_got_focus() {
  if (app_.suppress_chapter_mode != 0) {
    app_.suppress_chapter_mode = 0;
  } else if (app_.search_stopped != 0) {
    app_.search_stopped = 0;
  } else {
    app_.reader.set_chapter_select_mode(true);
    app_.form2().Frame3->visible = true;
  }
}

void Navigation::open_selected_chapter() {
  Form2& f = app_.form2();
  app_.reader.open_chapter(f.List3->list_index() + 1);
  app_.reader.show_page(static_cast<std::int64_t>(app_.reader.first_page_before()) + 1);
  f.List1->visible = true;
  app_.ui.set_focus(*f.List1);
}

void Navigation::chapter_list_key_down(int& code, int) {
  Form2& f = app_.form2();
  if (code != key::enter && code != key::right) return;
  if (f.List3->list_index() < 0) return;
  open_selected_chapter();
  if (code == key::right) f.List3->set_list_index(f.List3->list_index() - 1);
}

void Navigation::chapter_list_key_up() {
  Form2& f = app_.form2();
  int c = f.List3->list_index();
  if (c < 0) return;
  app_.reader.read_chapter_record(c + 1);
  records::ConstChapterRecord chapter(app_.directory_buffer);
  f.Label21->caption = f.List2->text() + " - " + std::string(chapter.chapter_title());
  f.Label24->caption = text::number_plain(chapter.page_count());
}

// ---------------------------------------------------------------- labels

void Navigation::wire_labels() {
  Form2& f = app_.form2();
  // A page shown by a label click has no line marked, so the old highlight goes too.
  f.Label20->on_click = [this] {
    Form2& form = app_.form2();
    app_.reader.reset_line_colours();
    select_next_chapter();
    open_selected_chapter();
    app_.ui.set_focus(*form.List1);
    app_.suppress_chapter_mode = app::flag_true;
  };
  f.Label22->on_click = [this] {
    app_.reader.reset_line_colours();
    next_page();
  };
  f.Label21->on_click = [this] { title_line_click(); };
  f.Label25->on_click = [this] { status_line_click(); };
  f.Label29->on_click = [this] { pass_key('R'); };
}

void Navigation::title_line_click() {
  Form2& f = app_.form2();
  if (f.Picture2->visible) {  // over the overview: go to a book mark
    app_.marks.go_to_book_mark();
    return;
  }
  int target = 0;
  for (int i = 0; i < f.List3->count(); ++i) {
    if (f.List3->item(i).rfind("-C", 0) == 0) {
      target = i;
      break;
    }
  }
  if (f.List3->count() == 0) return;
  app_.reader.reset_line_colours();
  f.List3->set_list_index(target);
  open_selected_chapter();
  app_.suppress_chapter_mode = app::flag_true;
  app_.ui.set_focus(*f.List1);
}

void Navigation::status_line_click() {
  Form2& f = app_.form2();
  if (f.Picture2->visible) {
    app_.reader.set_chapter_select_mode(false);
    f.Picture2->visible = false;
  } else {
    app_.help_screens.show_overview();
  }
}

// ---------------------------------------------------------------- legend and screens

std::string Navigation::quick_key_legend_text() {
  const char* lines[] = {
      " B - LM = Bottom    C - Comment Tog   D - Disk Write",
      " E - Edit  Foot     F - Find          G - Goto B Mark",
      " H - Help           I - Figure Link   J - Jump Hyp Lnk",
      " K - LM = Clear     L - Print Screen  M - LM = Middle",
      " N - Next Page      O - Overview      P - Picture Link",
      " Q - Quit           R - Goto R Mark   S - Set B Mark",
      " T - LM = Top       U - LM Up         V - View Chart",
      " W - Word Count     X - Footnote Tog Esc- Quit",
      "`='- Foregound     `-'- Background   Spc- LM Down",
  };
  std::string text;
  for (const char* l : lines) {
    text += l;
    text += '\r';
  }
  text += '\r';
  text += "                      Esc = Quit";
  return text;
}

void Navigation::show_quick_key_legend() {
  app_.ui.message_box(quick_key_legend_text(), box::ok_only, "Quick Key Commands");
}

}  // namespace reader
