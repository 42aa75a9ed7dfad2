#include "reader/reader_window.hpp"

#include <string>

#include "app/app.hpp"
#include "app/failure_trap.hpp"
#include "bookstore/exit_report.hpp"
#include "forms/keys.hpp"
#include "text/number_text.hpp"

namespace reader {

using forms::Align;

Form2::Form2() : forms::Form("Form2", 0, 0, 80, 25) {
  back_colour = 7;
  fore_colour = 0;
  build_menu_bar();  // the menu bar takes the first row
  Frame1 = &add<forms::Frame>("Frame1", 0, 0, 80, 24);
  Frame2 = &add<forms::Frame>("Frame2", 16, 2, 62, 20);
  for (int k = 1; k <= 18; ++k)
    line[static_cast<std::size_t>(k)] =
        &Frame2->add<forms::Label>("Label" + std::to_string(k), 0, k - 1, 60, 1);
  Frame3 = &add<forms::Frame>("Frame3", 16, 2, 62, 20);
  Label20 = &add<forms::Label>("Label20", 3, 2, 5, 1, Align::centre);
  Label20->caption = "Chap";
  Label22 = &add<forms::Label>("Label22", 9, 2, 5, 1);
  Label22->caption = "Page";
  List3 = &add<forms::ListBox>("List3", 2, 3, 6, 18);
  List3->tab_index = 2;
  List1 = &add<forms::ListBox>("List1", 9, 3, 6, 18);
  List1->tab_index = 1;
  VScroll2 = &add<forms::VScrollBar>("VScroll2", 1, 3, 1, 18);
  VScroll1 = &add<forms::VScrollBar>("VScroll1", 15, 3, 1, 18);
  Label21 = &add<forms::Label>("Label21", 16, 1, 62, 1, Align::centre);
  Label23 = &add<forms::Label>("Label23", 1, 21, 5, 1, Align::right);
  Label24 = &add<forms::Label>("Label24", 7, 21, 5, 1, Align::right);
  Label25 = &add<forms::Label>("Label25", 20, 22, 53, 1, Align::centre);
  Label26 = &add<forms::Label>("Label26", 2, 22, 16, 1);
  Label26->visible = false;
  Label28 = &add<forms::Label>("Label28", 14, 1, 3, 1);
  Label28->visible = false;
  Label31 = &add<forms::Label>("Label31", 16, 22, 62, 1);
  Label31->caption = std::string(62, static_cast<char>(219));
  Label31->visible = false;
  Label32 = &add<forms::Label>("Label32", 1, 21, 15, 1);
  Label32->visible = false;
  Label33 = &add<forms::Label>("Label33", 1, 22, 15, 1);
  Label33->visible = false;
  Label30 = &add<forms::Label>("Label30", 16, 1, 62, 1);
  Label30->back_colour = 0;
  Label30->fore_colour = 7;
  Label30->visible = false;
  Label19 = &add<forms::Label>("Label19", 1, 1, 23, 1);
  Label19->visible = false;
  Label29 = &add<forms::Label>("Label29", 74, 22, 4, 1);
  Label29->back_colour = 3;
  Label29->visible = false;
  List2 = &add<forms::ListBox>("List2", 28, 3, 38, 18);
  List2->border = true;  // the book list floats over the page text
  List2->visible = false;
  File1 = &add<forms::FileList>("File1", 18, 3, 12, 18, "READ*.EXE");
  File1->visible = false;
  Picture1 = &add<forms::PictureBox>("Picture1", 16, 2, 62, 20, true);
  Picture1->visible = false;
  Picture2 = &add<forms::PictureBox>("Picture2", 16, 2, 62, 20, true);
  Picture2->visible = false;
  Picture2->tab_index = 0;
  Command1 = &add<forms::CommandButton>("Command1", 41, 18, 12, 3, "Esc - Stop");
  Command1->visible = false;
  Timer1 = &add<forms::Timer>("Timer1", 1);
}

void Form2::build_menu_bar() {
  forms::MenuBar& bar = menu_bar();
  men = &bar.add_menu("men", "&Menu");
  menhelp = &men->add("menhelp", "&Help", forms::key::f1);
  minfo = &men->add("minfo", "&About Program");
  men->add("s1", "-");
  prinscreen = &men->add("prinscreen", "&Print Screen", forms::key::f2);
  screedisk = &men->add("screedisk", "&Disk Screen Save", forms::key::f3);
  men->add("s2", "-");
  setmark = &men->add("setmark", "&Set Book Mark", forms::key::f4);
  gomark = &men->add("gomark", "&Go To Book Mark", forms::key::f5);
  newbook = &men->add("newbook", "&Book Select", forms::key::f6);
  men->add("s3", "-");
  mensearch = &men->add("mensearch", "&Find / HyperSearch", forms::key::f7);
  retsearch = &men->add("retsearch", "&Return to Hyp Start");
  coun = &men->add("coun", "&Word Line Count");
  men->add("s4", "-");
  defsave = &men->add("defsave", "&Current Color Save");
  menoriginal = &men->add("menoriginal", "&Original Color");
  mono = &men->add("mono", "&Mono Color");
  men->add("s5", "-");
  install = &men->add("install", "&Install New Book");
  men->add("s", "-");
  menexit = &men->add("menexit", "&Quit / Exit");

  infofiles = &bar.add_menu("infofiles", "&Information");
  infofiles->visible = false;
  for (std::size_t i = 0; i < menu_array_size; ++i) {
    mnufilearray[i] = &infofiles->add("mnufilearray", "", 0, static_cast<int>(i));
    mnufilearray[i]->visible = false;
  }

  menoverview = &bar.add_menu("menoverview", "&View");
  meneditfoot = &menoverview->add("meneditfoot", "&Edit Footnote");
  mensplitscreen = &menoverview->add("mensplitscreen", "&Footnote Tog", forms::key::f8);
  mencomments = &menoverview->add("mencomments", "&Comments Toggle", forms::key::f9);
  menview = &menoverview->add("menview", "&Overview", forms::key::f10);

  menspecial = &bar.add_menu("menspecial", "&Functions");
  menprint = &menspecial->add("menprint", "&Print");
  menbookdump = &menspecial->add("menbookdump", "&Book Dump");
  mentrans = &menspecial->add("mentrans", "&Translate");

  menxtra = &bar.add_menu("menxtra", "&Xtra");
  menxtra->visible = false;
  for (std::size_t i = 0; i < menu_array_size; ++i) {
    mencomarray[i] = &menxtra->add("mencomarray", "", 0, static_cast<int>(i));
    mencomarray[i]->visible = false;
  }

  mencoment = &bar.add_menu("mencoment", "&Cmnts");
  mencoment->visible = false;
  mentarray[0] = &mencoment->add("mentarray", "&C - Comment", 0, 0);
  for (int i = 1; i <= 9; ++i)
    mentarray[static_cast<std::size_t>(i)] =
        &mencoment->add("mentarray", "&" + std::to_string(i) + " - Comment", 0, i);
}

ReaderWindow::ReaderWindow(app::App& app) : app_(app) {
  // "Esc - Stop": a click, Enter or Esc on it, or its losing the focus asks the long output
  // to stop at the next page.
  forms::CommandButton& stop = *form2.Command1;
  auto request_stop = [this] { app_.stop_requested = app::flag_true; };
  stop.on_click = request_stop;
  stop.on_lost_focus = request_stop;
  stop.on_key_down = [request_stop](int& code, int) {
    if (code == forms::key::enter || code == forms::key::escape) {
      request_stop();
      code = forms::key::none;
    }
  };
}

// ---------------------------------------------------------------- chapter record

std::int32_t ReaderWindow::first_page_before() const {
  return records::ConstChapterRecord(app_.directory_buffer).first_page_before();
}
std::int32_t ReaderWindow::last_page() const {
  return records::ConstChapterRecord(app_.directory_buffer).last_page();
}
std::int32_t ReaderWindow::page_count() const {
  return records::ConstChapterRecord(app_.directory_buffer).page_count();
}

std::int32_t ReaderWindow::read_chapter_record(int c) {
  records::BookFile book(app_.directory.resolve_inside(app_.current_book_file));
  book.read_directory_record(static_cast<std::int64_t>(app_.chapter_base) + c,
                             app_.directory_buffer);
  return records::bounded_page_count(records::ConstChapterRecord(app_.directory_buffer),
                                       book.length());
}

// ---------------------------------------------------------------- open_chapter

void ReaderWindow::open_chapter(int c) {
  app::trapped(app::location::open_chapter, [&] {
    Form2& f = form2;
    if (chapter_select_mode_) set_chapter_select_mode(false);
    f.List1->visible = false;
    f.List1->clear();
    std::int32_t pages = read_chapter_record(c);
    if (pages > 99) {
      f.Label26->caption = "...Standby...";
      f.Label26->visible = true;
      app_.ui.refresh();
    }
    // The page labels are made as they are shown ("01" .. "99", or "001" .. and on without
    // padding past 999): a chapter may claim millions of pages.
    f.List1->set_numbered_items(pages, 1, records::page_label_digits(pages));
    f.List1->set_list_index(0);
    if (pages > 99) {
      f.Label26->caption.clear();
      f.Label26->visible = false;
    }
    if (pages <= 99) {
      f.List1->left = 9;
      f.List1->width = 6;
      f.VScroll1->left = 15;
    } else if (pages <= 999) {
      f.List1->left = 9;
      f.List1->width = 7;
      f.VScroll1->left = 16;
    } else {
      f.List1->left = 8;
      f.List1->width = 8;
      f.VScroll1->left = 16;
    }
    f.VScroll2->maximum = f.List3->count();
    f.VScroll2->value = f.List3->list_index() + 1;
    f.List1->visible = true;
    app_.ui.set_focus(*f.List1);
  });
}

// ---------------------------------------------------------------- show_page

void ReaderWindow::show_page(std::int64_t r) {
  app::trapped(app::location::show_page, [&] {
    Form2& f = form2;
    if (f.List1->count() == 0) return;
    f.Label30->visible = false;
    f.Label31->visible = false;
    f.Label32->visible = false;
    f.Label33->visible = false;
    app_.comment_shown = false;
    if (app_.comment_indicator == app::flag_true) {
      // The comment check reads the page's comment record into the page buffer just before
      // the page itself.
      app_.comments.read_comment_record(static_cast<std::int64_t>(first_page_before()) +
                                        f.List1->list_index() + 1);
      f.Label31->visible = records::ConstPageRecord(app_.page_buffer).number_field() != 0;
    }
    records::BookFile book(app_.directory.resolve_inside(app_.current_book_file));
    book.read_page_record(r, app_.page_buffer);
    if (book.identity() != app_.book_identity) {
      // The book was truncated or replaced while open: its chapter list no longer fits it,
      // and the page just read is not shown.
      book.close();
      app_.books.reload_books();
      return;
    }
    book.close();
    app_.book_page_index = r - app_.page_base;
    draw_page_lines();
    f.Label24->caption = text::number_text(f.List1->count());
    f.VScroll1->maximum = f.List1->count();
    f.VScroll1->value = f.List1->list_index() + 1;
    f.Label21->caption = f.List2->text() + " - " +
                         std::string(records::ConstChapterRecord(app_.directory_buffer).chapter_title());
    f.Label26->visible = false;
    app_.line_marker = 0;
  });
}

// ---------------------------------------------------------------- draw_page_lines

void ReaderWindow::draw_page_lines() {
  Form2& f = form2;
  records::ConstPageRecord page(app_.page_buffer);
  for (int k = 1; k <= 15; ++k) f.line[static_cast<std::size_t>(k)]->caption = std::string(page.line(k));
  if (!app_.footnote_pane_open) {
    for (int k = 16; k <= 18; ++k)
      f.line[static_cast<std::size_t>(k)]->caption = std::string(page.line(k));
    if (app_.footnote_indicator == app::flag_true) {
      float stamp = app_.footnotes.read_footnote(app_.book_page_index).footnote_stamp();
      if (stamp != 0) {
        f.Label33->caption = std::string(15, static_cast<char>(219));
        f.Label33->visible = true;
      } else {
        f.Label33->visible = false;
      }
    }
    return;
  }
  auto note = app_.footnotes.read_footnote(app_.book_page_index);
  f.line[16]->caption = std::string(60, static_cast<char>(219));
  f.line[17]->caption = std::string(note.footnote_line1());
  f.line[18]->caption = std::string(note.footnote_line2());
  f.Label33->visible = true;
  float stamp = note.footnote_stamp();
  f.Label33->caption = stamp != 0 ? text::number_text(stamp) : std::string();
}

// ---------------------------------------------------------------- line colours and marker

void ReaderWindow::reset_line_colours() {
  for (int k = 1; k <= 18; ++k) {
    forms::Label* l = form2.line[static_cast<std::size_t>(k)];
    l->back_colour = app_.text_back_colour;
    l->fore_colour = app_.text_fore_colour;
  }
}

void ReaderWindow::set_marker_colours() {
  app_.highlight_back_colour = app_.colour_display ? 3 : 7;
  app_.highlight_fore_colour = 0;
}

void ReaderWindow::set_hit_colours() {
  app_.highlight_back_colour = app_.colour_display ? 12 : 7;
  app_.highlight_fore_colour = app_.colour_display ? 14 : 0;
}

void ReaderWindow::select_line() {
  if (!app_.footnote_pane_open) draw_page_lines();
  if (app_.line_marker < 1 || app_.line_marker > 18) return;
  app_.comment_shown = false;
  // Selecting a line opens the figure or program its object link names.
  app_.hyperlinks.open_line_link(records::ConstPageRecord(app_.page_buffer).line(app_.line_marker));
  forms::Label* l = form2.line[static_cast<std::size_t>(app_.line_marker)];
  l->back_colour = app_.highlight_back_colour;
  l->fore_colour = app_.highlight_fore_colour;
}

// ---------------------------------------------------------------- chapter-select mode

void ReaderWindow::set_chapter_select_mode(bool on) {
  Form2& f = form2;
  auto enable_menus = [&](bool enabled) {
    for (forms::MenuItem* m : {f.men, f.menoverview, f.menspecial, f.menxtra}) m->enabled = enabled;
  };
  chapter_select_mode_ = on;
  // What the mode switches off while a chapter is chosen, and back on after.
  f.Frame3->visible = on;
  f.Label22->enabled = !on;
  f.Label25->enabled = !on;
  f.Label29->enabled = !on;
  enable_menus(!on);
  f.List1->enabled = !on;
  if (on) {
    f.Label30->visible = false;
    f.Label31->visible = false;
    f.Label32->visible = false;
    f.Label33->visible = false;
    f.Label25->caption = "[ ESC = EXIT ] / [ Return = Select ]";
    f.List1->clear();
    app_.colours.apply_text_back_colour();
    return;
  }
  f.File1->visible = false;
  f.Label25->caption = app_.status_line;
  f.List1->visible = true;
  f.List3->visible = true;
  f.VScroll1->visible = true;
  f.VScroll2->visible = true;
}

}  // namespace reader
