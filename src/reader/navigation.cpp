/*
 * Turns keys, mouse actions and focus changes in the page list List1 and the chapter list List3
 * into moves through the book. The constructor connects the handlers; a key-down handler runs
 * commands and prepares the selection, and the page list's key-up handler then shows the page that
 * ended up selected. Position opens chapters and pages, the window object handles colours and
 * modes, and notices carry requests to other subsystems. The handlers cooperate through flags in
 * the shared state, some of which last for one key or one focus change only, so the order in which
 * they are set and cleared matters.
 */
#include "reader/navigation.hpp"

#include "core/core.hpp"
#include "core/exit_report.hpp"
#include "core/failure_trap.hpp"
#include "core/notices.hpp"
#include "core/state.hpp"
#include "forms/keys.hpp"
#include "forms/ui.hpp"
#include "reader/form2.hpp"
#include "reader/position.hpp"
#include "reader/reader_window.hpp"
#include "text/number_text.hpp"
#include "text/numbers.hpp"

namespace reader {

using namespace forms;

namespace {

bool is_digit_key(int code) { return code >= '0' && code <= '9'; }

// A letter or digit typed with Ctrl or Alt held (Ctrl+S, Alt+1) types no character of the
// page list's commands: it is one of the "other keys".
bool is_held_character(int code, int shift) {
  // Shift alone does not count, so Shift+S remains a command while Ctrl+S does not.
  return (shift & (shift_state::ctrl | shift_state::alt)) != 0 &&
         ((code >= 'A' && code <= 'Z') || is_digit_key(code));
}

// Stands for a key that starts no command and moves nothing.
constexpr int kOtherKey = -1;

}  // namespace

// The handlers connected here hold this object's address, so it must stay in place for as long as
// the controls can call them.
Navigation::Navigation(core::Core& core)
    : core_(core), window_(core.window), position_(core.position), state_(core.state) {
  wire_page_list();
  wire_chapter_list();
  wire_labels();
  window_.quick_keys.attach('H', [this] { show_quick_key_legend(); });
  // "&Return to Hyp Start" acts as the R key does.
  window_.menus().return_to_start.attach([this] { pass_key('R'); });
}

// Runs a key's command as if it had been typed without Shift, Ctrl or Alt. The handler may change
// the code, but only this local copy is affected, and no key-up handling follows.
void Navigation::pass_key(int code) { page_list_key_down(code, 0); }

// ---------------------------------------------------------------- the page list

void Navigation::wire_page_list() {
  // Key-down and key-up run inside core::trapped under the same location; the focus, key-press and
  // mouse handlers are called directly.
  ListBox& l = *window_.layout().List1;
  l.on_got_focus = [this] { page_list_got_focus(); };
  l.on_key_down = [this](int& code, int shift) {
    core::trapped(core::location::page_list_keys, [&] { page_list_key_down(code, shift); });
  };
  l.on_key_press = [this](int& ch) { page_list_key_press(ch); };
  l.on_key_up = [this](int& code, int shift) {
    core::trapped(core::location::page_list_keys, [&] { page_list_key_up(code, shift); });
  };
  l.on_mouse_down = [this](int button, int, int, int) { page_list_mouse_down(button); };
  // The page is shown on release; the press only clears the old highlight and marker, or asks a
  // search to stop.
  l.on_mouse_up = [this](int, int, int, int) { position_.show_selected_page(); };
  // A wheel notch over the page list or the page text moves a page, as Up and Down do.
  auto wheel = [this](int direction) { wheel_as_key(*window_.layout().List1, direction); };
  l.on_mouse_wheel = wheel;
  window_.layout().Frame2->on_mouse_wheel = wheel;
}

void Navigation::wheel_as_key(forms::Control& list, int direction) {
  // Only while that list is where the keys go: a notch never moves the focus.
  if (core_.ui.focused() != &list) return;
  // A negative direction means Up, anything else Down. Posting a key event instead of changing the
  // selection lets the wheel follow the same path as the keyboard, including the wrap at a
  // chapter's ends.
  core_.ui.post_input(forms::KeyEvent{direction < 0 ? key::up : key::down, 0, 0});
}

// Restores the reading view whenever the page list gets the focus. With keep_highlights set, the
// coloured lines stay and the search is marked as no longer running; otherwise the colours are
// reset.
void Navigation::page_list_got_focus() {
  Form2& f = window_.layout();
  // Coming back from the overview (a jump from it, or a mark chosen over it): the window it
  // took apart is whole again.
  if (f.Picture2->visible) window_.set_chapter_select_mode(false);
  f.Picture2->visible = false;
  f.Frame2->visible = true;
  window_.set_hit_colours();
  if (!state_.navigation.keep_highlights)
    window_.reset_line_colours();
  else
    state_.search.search_running = false;
  window_.show_reading_status();
}

// Handles a key in stages: reset the one-key flags, wrap at a chapter's ends, run a quick key or a
// built-in command, then redraw the marker. The local k selects the command, while code is what
// the list itself receives afterwards, so setting code to none keeps the key from the list.
void Navigation::page_list_key_down(int& code, int shift) {
  Form2& f = window_.layout();
  // Step 1: every key starts afresh.
  state_.navigation.keep_highlights = false;
  state_.search.auto_mark = false;
  state_.navigation.suppress_chapter_mode = false;
  window_.set_marker_colours();
  window_.clear_return_label();
  int k = code == key::tab ? key::left : is_held_character(code, shift) ? kOtherKey : code;
  if (code == key::tab) code = key::none;  // handled here as Left, not as a focus move

  // Chapter wrap downwards and upwards.
  if (k == key::down && f.List1->list_index() == f.List1->count() - 1) {
    // Opens the next chapter and leaves no page selected. The key stays Down, so the list's own
    // step goes from -1 to 0, the first page.
    position_.select_next_chapter();
    position_.open_chapter(f.List3->list_index() + 1);
    state_.navigation.suppress_chapter_mode = true;
    f.List1->set_list_index(-1);
  } else if (k == key::up && f.List1->list_index() == 0) {
    // List positions count from 0 and chapters from 1. Going up from the first of 12 chapters
    // gives -1, then 11, and opens chapter 12.
    int c = f.List3->list_index() - 1;
    if (c < 0) c = f.List3->count() - 1;
    f.List3->set_list_index(c);
    position_.open_chapter(c + 1);
    int last = f.List1->count() - 1;
    f.List1->set_list_index(last);
    // The list may still act on this Up and leave the last page. With 12 pages, last is 11, the
    // list steps to 10, and key-up puts 11 back.
    state_.navigation.pending_page_index = last;
    state_.navigation.suppress_chapter_mode = true;
  }

  bool marker_step = false;  // continue at the line marker drawing
  // A key taken by the quick keys passes over both the search stop and the switch below, so it
  // does not end a running search.
  if (window_.quick_keys.run(k)) {
    marker_step = true;
  } else {
    if (state_.search.search_running) {
      // A stop request for the search, and nothing else: the list does not move either.
      request_search_stop();
      code = key::none;
      return;
    }
    switch (k) {
      // Also reached by Tab. suppress_chapter_mode was cleared above, so arriving in the chapter
      // list can turn on chapter select mode.
      case key::left:
        f.List1->set_list_index(0);
        position_.select_next_chapter();
        core_.ui.set_focus(*f.List3);
        return;
      case 'X': position_.toggle_footnote_pane(); break;
      case 'Q': core_.exit.confirm_exit(); break;
      case key::right: case key::down: case key::home: case key::enter: case key::up:
      case key::page_down: case key::end: case 'K':
        window_.reset_line_colours();
        state_.page.line_marker = 0;
        break;
      case 'B': case 'T': case 'M':
        window_.reset_line_colours();
        // Lines run from 1 to 18 and 0 means no marker: B marks the last line, T the first and M
        // the ninth.
        state_.page.line_marker = k == 'B' ? 18 : k == 'T' ? 1 : 9;
        marker_step = true;
        break;
      case 'U':
        if (state_.page.line_marker > 0) {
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
  // While the footnote pane is open the marker's number still changes, but no line is selected for
  // it.
  if (marker_step && !state_.page.footnote_pane_open) position_.select_line();
  if (k == '-') window_.step_text_back_colour();
  if (k == '=') window_.step_text_fore_colour();
  if (k == key::enter && f.List3->count() > 0) {
    position_.select_next_chapter();
    core_.ui.set_focus(*f.List3);
  }
}

// Stops at the top line: 5 becomes 4, and 1 stays 1. The caller makes sure that a marker is set.
void Navigation::marker_up() {
  window_.reset_line_colours();
  state_.page.line_marker = std::max(1, state_.page.line_marker - 1);
}

void Navigation::line_marker_space() {
  Form2& f = window_.layout();
  window_.reset_line_colours();
  ++state_.page.line_marker;
  if (state_.page.line_marker <= 18) return;
  if (f.List1->list_index() >= f.List1->count() - 1) {
    position_.select_next_chapter();
    open_selected_chapter();
    state_.navigation.suppress_chapter_mode = true;
    return;
  }
  f.List1->set_list_index(f.List1->list_index() + 1);
  position_.show_selected_page();
  // Set after the new page is shown, so that the caller's select_line() works on the first line of
  // that page.
  state_.page.line_marker = 1;
}

// The request is stored before the notice goes out, so its receivers already find it in the state.
void Navigation::request_search_stop() {
  state_.search.result_code.request_stop();
  core_.notices.search_stop_requested.publish();
}

void Navigation::page_list_key_press(int& ch) {
  if (ch == key::escape) core_.exit.confirm_exit();
}

// Shows the page selected by the finished key. Other keys must return early, because resetting the
// colours here would wipe out the line just marked by B, T, M, U or Space.
void Navigation::page_list_key_up(int& code, int shift) {
  if (state_.search.search_running) return;
  Form2& f = window_.layout();
  // Zero means that nothing is pending. A chapter with one page needs no correction, since its
  // last page has index 0.
  if (state_.navigation.pending_page_index > 0) {
    f.List1->set_list_index(state_.navigation.pending_page_index);
    state_.navigation.pending_page_index = 0;
  }
  if (is_held_character(code, shift)) return;
  // N is moved here, not on key-down. On the last page the selection stays and the same page is
  // shown again.
  if (code == 'N' && f.List1->list_index() < f.List1->count() - 1)
    f.List1->set_list_index(f.List1->list_index() + 1);
  switch (code) {
    case key::down: case key::up: case key::right: case key::left: case key::end: case key::home:
    case key::page_down: case key::page_up: case 'N': case 'P':
      break;
    default:
      if (!is_digit_key(code)) return;
  }
  window_.reset_line_colours();
  position_.show_selected_page();
}

// During a search a click only asks for the stop. Otherwise it ends the effects of the last
// command, and button 2 also moves on a page.
void Navigation::page_list_mouse_down(int button) {
  Form2& f = window_.layout();
  if (state_.search.search_running) {
    request_search_stop();
    return;
  }
  state_.navigation.keep_highlights = false;
  state_.search.auto_mark = false;
  window_.clear_return_label();
  f.Picture1->visible = false;
  window_.reset_line_colours();
  state_.page.line_marker = 0;
  if (button == 2) position_.next_page();
}

// ---------------------------------------------------------------- the chapter list

void Navigation::wire_chapter_list() {
  // The key-down handler reports under the page list's location too. Releasing the mouse opens the
  // chapter, whereas releasing a key only previews its title and page count.
  ListBox& l = *window_.layout().List3;
  l.on_got_focus = [this] { chapter_list_got_focus(); };
  l.on_key_down = [this](int& code, int shift) {
    core::trapped(core::location::page_list_keys, [&] { chapter_list_key_down(code, shift); });
  };
  l.on_key_press = [this](int& ch) {
    if (ch == key::escape) core_.exit.confirm_exit();
  };
  l.on_key_up = [this](int&, int) { chapter_list_key_up(); };
  l.on_mouse_wheel = [this](int direction) { wheel_as_key(*window_.layout().List3, direction); };
  l.on_mouse_up = [this](int, int, int, int) {
    window_.clear_return_label();
    open_selected_chapter();
  };
}

// Each flag holds back chapter select mode for one arrival and is then cleared. If both are set,
// search_stopped stays for the next arrival.
void Navigation::chapter_list_got_focus() {
  if (state_.navigation.suppress_chapter_mode) {
    state_.navigation.suppress_chapter_mode = false;
  } else if (state_.navigation.search_stopped) {
    state_.navigation.search_stopped = false;
  } else {
    window_.set_chapter_select_mode(true);
  }
}

// The chapter must be opened first, because first_page_before() is read for it: with 40 pages
// before the chapter, page 41 is shown. Widening to 64 bits before adding 1 avoids overflow. The
// page list is made visible before it is given the focus.
void Navigation::open_selected_chapter() {
  Form2& f = window_.layout();
  position_.open_chapter(f.List3->list_index() + 1);
  position_.show_page(static_cast<std::int64_t>(position_.first_page_before()) + 1);
  f.List1->visible = true;
  core_.ui.set_focus(*f.List1);
}

void Navigation::chapter_list_key_down(int& code, int) {
  Form2& f = window_.layout();
  if (code != key::enter && code != key::right) return;
  // Without a selection the index is -1, which would ask for chapter 0.
  if (f.List3->list_index() < 0) return;
  open_selected_chapter();
  // The key stays Right, so a step forward by the list itself returns to the opened chapter: from
  // 4 back to 3, then to 4 again.
  if (code == key::right) f.List3->set_list_index(f.List3->list_index() - 1);
}

// Previews the selected chapter without opening it. Reading its record overwrites the shared
// directory buffer, from which the title and page count are then taken.
void Navigation::chapter_list_key_up() {
  Form2& f = window_.layout();
  int c = f.List3->list_index();
  if (c < 0) return;
  position_.read_chapter_record(c + 1);
  records::ConstChapterRecord chapter(state_.buffers.directory);
  f.Label21->caption = f.List2->text() + " - " + std::string(chapter.chapter_title());
  f.Label24->caption = text::number_plain(chapter.page_count());
}

// ---------------------------------------------------------------- labels

void Navigation::wire_labels() {
  Form2& f = window_.layout();
  // A page shown by a label click has no line marked, so the old highlight goes too.
  f.Label20->on_click = [this] {
    window_.reset_line_colours();
    position_.select_next_chapter();
    open_selected_chapter();
    window_.focus_page_list();
    // Set last, so the next time the chapter list gets the focus it does not enter chapter select
    // mode.
    state_.navigation.suppress_chapter_mode = true;
  };
  f.Label22->on_click = [this] {
    window_.reset_line_colours();
    position_.next_page();
  };
  f.Label21->on_click = [this] { title_line_click(); };
  f.Label25->on_click = [this] { status_line_click(); };
  f.Label29->on_click = [this] { pass_key('R'); };
}

// Goes to the first chapter whose list entry starts with -C, or to the first chapter if there is
// none. Over the overview it only publishes a notice.
void Navigation::title_line_click() {
  Form2& f = window_.layout();
  if (f.Picture2->visible) {  // over the overview: go to a book mark
    core_.notices.title_clicked_over_overview.publish();
    return;
  }
  int target = 0;
  for (int i = 0; i < f.List3->count(); ++i) {
    // Searching backwards from position 0 can match only at the start, so an entry such as A-C is
    // not taken.
    if (f.List3->item(i).rfind("-C", 0) == 0) {
      target = i;
      break;
    }
  }
  if (f.List3->count() == 0) return;
  window_.reset_line_colours();
  f.List3->set_list_index(target);
  open_selected_chapter();
  state_.navigation.suppress_chapter_mode = true;
  core_.ui.set_focus(*f.List1);
}

// Works as a switch: an open overview is closed here, while a closed one is only requested through
// a notice.
void Navigation::status_line_click() {
  Form2& f = window_.layout();
  if (f.Picture2->visible) {
    window_.set_chapter_select_mode(false);
    f.Picture2->visible = false;
  } else {
    core_.notices.overview_requested.publish();
  }
}

// ---------------------------------------------------------------- legend and screens

std::string Navigation::quick_key_legend_text() {
  // This text is fixed and not built from the attached quick keys, so a changed key must be
  // changed here too. Blanks align the columns.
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
  // Each line already ends in a carriage return, so this one leaves a blank line before the
  // closing hint.
  text += '\r';
  text += "                      Esc = Quit";
  return text;
}

void Navigation::show_quick_key_legend() {
  core_.ui.message_box(quick_key_legend_text(), box::ok_only, "Quick Key Commands");
}

}  // namespace reader
