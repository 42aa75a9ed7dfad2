#include "search/search.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "app/app.hpp"
#include "app/failure_trap.hpp"
#include "forms/keys.hpp"
#include "records/chapter_walk.hpp"
#include "records/page_scanner.hpp"
#include "search/line_matcher.hpp"
#include "text/number_text.hpp"
#include "text/strings.hpp"
#include "text/upper.hpp"

namespace search {
namespace {

// Number text appended to a caption: the scan writes some on every page, and a whole number
// below 1E+07 needs no formatting beyond its digits (the general conversion costs more than
// matching the page).
void append_number_text(std::string& out, std::int64_t v) {
  if (v < 0 || v >= 10'000'000) {
    out += text::number_text(static_cast<double>(v));
    return;
  }
  char digits[16];
  digits[0] = ' ';
  auto end = std::to_chars(digits + 1, digits + sizeof digits, v).ptr;
  out.append(digits, static_cast<std::size_t>(end - digits));
}

void set_number_text(std::string& out, std::int64_t v) {
  out.clear();
  append_number_text(out, v);
}

constexpr char kArrow = static_cast<char>(16);      // ►
constexpr char kLine = static_cast<char>(196);      // ─
constexpr char kBar = static_cast<char>(179);       // │
constexpr int kMostAutoMarks = 300;

}  // namespace

// What one scan of a book holds from page to page.
struct Search::Scan {
  std::string typed;  // the text as typed, blanks kept
  int chapters = 0;
  int chapter = 0;                   // c, from 1
  std::int64_t first_page_before = 0;  // F of chapter c
  std::int64_t total = 0;            // matching lines so far
};

Search::Search(app::App& app) : return_points(app), app_(app) {
  reader::Form2& f = app_.form2();
  f.mensearch->attach([this] { find_command(); });
  f.retsearch->attach([this] { app_.navigation.pass_key('R'); });
  f.coun->attach([this] { word_line_count(); });
  reader::QuickKeys& keys = app_.reader.quick_keys;
  keys.attach('W', [this] { word_line_count(); });
  keys.attach('F', [this] { find_command(); }, [this] { return app_.search_running == 0; });
  keys.attach('R', [this] { return_command(); });
  wire_dialog();
  wire_result_bar();
  wire_stop_window();
}

// ---------------------------------------------------------------- the dialog

void Search::wire_dialog() {
  form9.Text1->on_key_press = [this](int& ch) { dialog_key_press(ch); };
  // A key on one of the choices sends the focus back to the text, and the key with it: typing
  // goes on in the text, and Enter or Esc there closes the dialog.
  for (forms::OptionButton* o : {form9.Option1, form9.Option2, form9.Option3, form9.Option4,
                                 form9.Option5, form9.Option6}) {
    o->on_key_down = [this](int&, int) { app_.ui.set_focus(*form9.Text1); };
    o->on_key_press = [this](int& ch) {
      dialog_key_press(ch);
      if (ch != 0) form9.Text1->default_key_press(app_.ui, ch);
      ch = 0;
    };
  }
}

void Search::dialog_key_press(int& ch) {
  if (ch == forms::key::enter) {
    ch = 0;
    app_.ui.end_modal(form9, 1);
  } else if (ch == forms::key::escape) {
    ch = 0;
    form9.Text1->set_text({});
    app_.ui.end_modal(form9, 0);
  }
}

std::string Search::show_dialog() {
  form9.active_control = form9.Text1;
  app_.ui.show_modal(form9);
  return form9.Text1->text;
}

// ---------------------------------------------------------------- the result bar

void Search::wire_result_bar() {
  Form1& bar = form1;
  bar.Command1->on_click = [this] { app_.ui.end_modal(form1, 1); };
  // In Auto Mark every hit is marked as soon as the bar comes up, and the scan goes on.
  bar.Command1->on_got_focus = [this] {
    if (app_.auto_mark) form1.Command5->on_click();
  };
  bar.Command5->on_click = [this] {
    mark_hit();
    if (app_.auto_mark)
      app_.ui.end_modal(form1, 1);
    else
      app_.ui.set_focus(*form1.Command1);
  };
  bar.Command3->on_click = [this] {
    app_.output.print_screen();
    app_.ui.set_focus(*form1.Command1);
  };
  bar.Command4->on_click = [this] {
    app_.output.save_screen();
    app_.ui.set_focus(*form1.Command1);
  };
  bar.Command2->on_click = [this] { quit_at_hit(); };
  for (forms::CommandButton* b : {bar.Command1, bar.Command2, bar.Command3, bar.Command4, bar.Command5})
    b->on_key_down = [this, b](int& code, int) {
      if (b != form1.Command1) app_.ui.set_focus(*form1.Command1);
      result_bar_key(code);
    };
}

void Search::mark_hit() {
  app_.mark_from_search = 1;
  app_.suppress_chapter_mode = app::flag_true;
  app_.marks.set_book_mark();
}

// Prnt and Disk leave their own button out of the picture they print or save.
void Search::print_hit() {
  form1.Command3->visible = false;
  app_.output.print_screen();
  form1.Command3->visible = true;
}

void Search::save_hit() {
  form1.Command4->visible = false;
  app_.output.save_screen();
  form1.Command4->visible = true;
}

void Search::quit_at_hit() {
  app_.suppress_chapter_mode = app::flag_true;
  app_.result_code = 1;
  app_.ui.set_focus(*form1.Command1);
  app_.ui.end_modal(form1, 0);
}

void Search::result_bar_key(int& code) {
  switch (code) {
    case 'M': code = 0; mark_hit(); break;
    case 'P': code = 0; print_hit(); break;
    case 'D': code = 0; save_hit(); break;
    case 'N': code = 0; app_.ui.end_modal(form1, 1); break;
    case 'Q': code = 0; quit_at_hit(); break;
    default: break;
  }
}

// ---------------------------------------------------------------- the stop window

void Search::wire_stop_window() {
  form3.Command1->on_click = [this] { stop_request(); };
  form3.Command1->on_key_down = [this](int& code, int) {
    code = 0;
    stop_request();
  };
}

void Search::stop_request() {
  app_.suppress_chapter_mode = app::flag_true;
  app_.keep_highlights = false;
  app_.result_code = 1;
  app_.ui.hide(form3);
}

void Search::hide_stop_window() { app_.ui.hide(form3); }

// ---------------------------------------------------------------- Find

void Search::find_command() {
  if (app_.search_running > 0) return;
  std::string typed = show_dialog();
  if (text::trim(typed).empty()) return;
  return_points.set_newest_caption(app_.form2().Label19->caption);
  return_points.push_return_point();
  run_search();
  app_.search_stopped = 0;
}

void Search::show_return_label(const std::string& typed) {
  reader::Form2& f = app_.form2();
  f.Label19->caption = std::string("S") + kLine + kArrow + kBar + typed + kBar;
  f.Label19->visible = true;
}

void Search::run_search() {
  reader::Form2& f = app_.form2();
  app_.reader.set_marker_colours();
  bool all_books = form9.all_books_chosen();
  if (!all_books) app_.navigation.capture_location();
  app_.result_code = 0;
  app_.reader.reset_line_colours();
  if (!all_books) {
    search_book();
  } else {
    show_return_label(form9.Text1->text);
    push_return_point();
    bool from_here = form9.current_location_chosen();
    int start = from_here ? std::max(0, f.List2->list_index()) : 0;
    for (int b = start; b < f.List2->count(); ++b) {
      f.List2->set_list_index(b);
      app_.suppress_chapter_mode = app::flag_true;
      app_.search_running = 0;
      if (!(from_here && b == start)) {
        app_.books.open_book(b + 1);
        app_.reader.open_chapter(1);
        app_.reader.show_page(static_cast<std::int64_t>(app_.page_base) + 1);
      }
      app_.search_running = 0;
      app_.result_code = 0;
      search_book();
      if (app_.result_code > 0) break;
    }
  }
  if (app_.search_stopped != 0) {
    app_.navigation.go_to_location();
  } else {
    return_points.list().set_list_index(0);
    return_to_point();
  }
  app_.search_stopped = app::flag_true;
  app_.search_running = 0;
  app_.result_code = 0;
  app_.ui.hide(form3);
  app_.reader.select_line();
}

// ---------------------------------------------------------------- the engine

void Search::fill_location(const Scan& scan, std::int64_t p) {
  records::LocationRecord rec(app_.location_buffer);
  rec.set_book_file(app_.current_book_file);
  rec.set_page_record(static_cast<float>(p));
  // The page's index in the page list, from 0, as every location record holds it (page p is
  // entry p - F - 1): the page list then selects the page that is shown.
  rec.set_page_index(static_cast<float>(p - scan.first_page_before - 1));
  rec.set_chapter_index(static_cast<float>(scan.chapter - 1));
  rec.set_line_marker(static_cast<float>(app_.line_marker));
  rec.set_chapter_number(static_cast<float>(scan.chapter));
  rec.set_chapter_scroll_value(static_cast<float>(scan.chapter));
  rec.set_chapter_scroll_max(static_cast<float>(scan.chapters));
}

void Search::search_book() {
  app::trapped(app::location::search, [&] {
    reader::Form2& f = app_.form2();
    reader::ReaderWindow& r = app_.reader;
    app_.keep_highlights = true;
    app_.footnote_pane_open = false;
    app_.comment_shown = false;
    app_.search_stopped = 0;
    for (forms::Label* l : {f.Label30, f.Label31, f.Label32, f.Label33}) l->visible = false;
    if (app_.search_running > 0) return;
    app_.search_running = 1;
    app_.ui.set_mouse_pointer(10);

    Scan scan;
    scan.typed = form9.Text1->text;
    scan.chapters = f.List3->count();
    r.set_hit_colours();
    f.Label26->back_colour = app_.frame_back_colour;
    f.Label26->fore_colour = app_.frame_fore_colour;
    f.Label26->caption.clear();
    f.Label26->visible = true;
    f.VScroll1->minimum = 0;
    f.VScroll1->value = 0;
    f.VScroll1->visible = true;
    f.VScroll2->minimum = 0;
    f.VScroll2->maximum = scan.chapters;
    f.VScroll2->value = 0;
    f.VScroll2->visible = true;
    if (text::trim(scan.typed).empty()) return end_search();

    if (form9.auto_mark_chosen()) {
      app_.marks_set_count = 0;
      app_.auto_mark = true;
    } else {
      app_.auto_mark = false;
    }
    show_return_label(scan.typed);
    if (!form9.all_books_chosen() || app_.count_mode != 0) push_return_point();

    app_.line_marker = 0;
    if (f.List1->count() > 99) {
      f.Label26->caption = "...Standby...";
      app_.ui.refresh();
    }
    f.List1->visible = false;
    f.List1->clear();
    f.List1->visible = true;

    const LineMatcher matcher(scan.typed);
    r.set_hit_colours();
    r.reset_line_colours();
    app_.ui.set_focus(*f.List1);

    int first = form9.current_location_chosen() ? f.List3->list_index() + 1 : 1;
    first = std::max(first, 1);
    const bool counting = app_.count_mode != 0;
    forms::LongOperation scope(app_.ui);
    // The book file is opened once for the whole scan: its chapter records through one
    // handle, its pages through the scanner's.
    const std::filesystem::path book_path = app_.directory.resolve_inside(app_.current_book_file);
    records::BookFile book(book_path);
    records::PageScanner pages(book_path);
    // The chapters of the chapter list, each record into the directory buffer.
    records::ChapterWalk chapters(book, app_.chapter_base, scan.chapters, app_.directory_buffer,
                                  records::ChapterWalk::BeforeFile::failure);
    chapters.start_at(first);
    while (chapters.next()) {
      const int c = chapters.position();
      scan.chapter = c;
      f.List3->set_list_index(c - 1);
      f.Label20->caption = f.List3->item(c - 1);
      f.VScroll2->value = c - 1;
      const records::ConstChapterRecord chapter = chapters.chapter();
      scan.first_page_before = chapter.first_page_before();
      // The chapter's pages, bounded by what the book file can hold.
      std::int64_t count = chapters.pages().count();
      set_number_text(f.Label24->caption, count);
      f.VScroll1->maximum = static_cast<int>(count);
      r.reset_line_colours();
      r.set_chapter_select_mode(false);
      f.Label21->caption = f.List2->text() + " - " + text::trim(chapter.chapter_title());
      std::int64_t first_page = scan.first_page_before + 1;
      if (first_page < 1) count = 0;  // a damaged chapter before the first record: no pages
      if (count > 0) pages.start(first_page, scan.first_page_before + count);
      for (std::int64_t p = first_page; p <= scan.first_page_before + count; ++p) {
        app_.search_running = 1;
        app_.suppress_chapter_mode = app::flag_true;
        app_.ui.do_events();
        r.set_hit_colours();
        if (app_.result_code == 1) return take_stop_path(scan, p);
        f.VScroll1->value = static_cast<int>(p - scan.first_page_before);
        set_number_text(f.Label22->caption, p - scan.first_page_before);
        pages.next();
        LineMask lines = matcher.match(pages.lines());
        app_.line_marker = first_line(lines);
        if (!counting) {
          for (LineMask m = lines; m != 0; m &= m - 1) {
            forms::Label* l = f.line[static_cast<std::size_t>(std::countr_zero(m) + 1)];
            l->back_colour = app_.highlight_back_colour;
            l->fore_colour = app_.highlight_fore_colour;
          }
        }
        if (!form3.visible) app_.ui.show(form3);
        if (lines == 0) continue;

        scan.total += line_count(lines);
        std::string& status = f.Label26->caption;
        status.assign("Finds-").push_back(kArrow);
        append_number_text(status, scan.total);
        if (app_.auto_mark) append_number_text(status, app_.mark_list_count);
        if (counting) {
          if (app_.result_code == 1) return take_stop_path(scan, p);
          continue;
        }
        app_.print_heading = f.List2->text() + " - " + text::trim(chapter.chapter_title());
        app_.mark_from_search = static_cast<float>(p);
        std::memcpy(app_.page_buffer.data(), pages.page().data(), app_.page_buffer.size());
        r.draw_page_lines();
        fill_location(scan, p);
        if (r.in_chapter_select_mode()) {
          r.set_chapter_select_mode(false);
          app_.ui.do_events();
        }
        app_.ui.show_modal(form1);
        if (app_.marks_set_count > kMostAutoMarks) {
          app_.auto_mark = false;
          app_.marks_set_count = 0;
        }
        r.reset_line_colours();
        if (app_.result_code == 1) return take_stop_path(scan, p);
      }
    }
    // Every page scanned.
    if (counting) {
      app_.ui.hide(form1);
      app_.ui.hide(form3);
      show_results_message(scan, "RESULTS");
    } else {
      app_.result_code = -1;
    }
    end_search();
  });
}

void Search::take_stop_path(Scan& scan, std::int64_t p) {
  reader::Form2& f = app_.form2();
  app_.search_stopped = app::flag_true;
  fill_location(scan, p);
  app_.auto_mark = false;
  app_.result_code = static_cast<float>(p);
  f.Label26->visible = false;
  f.Label19->visible = false;
  f.Label19->caption.clear();
  app_.ui.hide(form1);
  app_.ui.hide(form3);
  app_.suppress_chapter_mode = app::flag_true;
  if (app_.count_mode != 0)
    show_results_message(scan, "  SEARCH ABORTED\rCount NOT Complete");
  else
    app_.ui.set_mouse_pointer(1);
  end_search();
}

void Search::show_results_message(const Scan& scan, const std::string& message) {
  std::string shown = message + "\r" + "Search-" + kArrow + " " + text::upper(scan.typed) + "\r" +
                      "Finds" + kLine + kLine + kArrow;
  append_number_text(shown, scan.total);
  app_.ui.message_box(shown, forms::box::ok_only, "");
  app_.count_mode = 0;
}

void Search::end_search() {
  reader::Form2& f = app_.form2();
  app_.search_running = 0;
  f.Label19->visible = false;
  f.Label19->caption.clear();
  f.VScroll2->value = f.List3->list_index() + 1;
  f.Label20->caption = "Chap";
  f.Label22->caption = "Page";
  f.Label26->visible = false;
  app_.ui.set_mouse_pointer(1);
  // No hit is on display any more: a book mark set from now on is the reader's own position.
  app_.mark_from_search = 0;
  app_.ui.set_focus(*f.List1);
}

// ---------------------------------------------------------------- Word Line Count

void Search::word_line_count() {
  if (app_.search_running > 0) return;
  bool frame_enabled = form9.Frame3->enabled;
  if (frame_enabled) form9.Option5->enabled = form9.Option6->enabled = false;
  std::string typed = show_dialog();
  if (frame_enabled) form9.Option5->enabled = form9.Option6->enabled = true;
  if (text::trim(typed).empty()) return;
  app_.count_mode = 1;
  app_.line_marker = 0;
  app_.navigation.capture_location();
  app_.result_code = 0;
  app_.suppress_chapter_mode = app::flag_true;
  search_book();
  return_points.list().set_list_index(0);
  return_to_point();
  app_.search_running = 0;
  app_.result_code = 0;
}

}  // namespace search
