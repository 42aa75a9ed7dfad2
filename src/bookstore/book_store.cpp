#include "bookstore/book_store.hpp"

#include <cctype>
#include <functional>

#include "app/app.hpp"
#include "os/commands.hpp"
#include "os/files.hpp"
#include "os/names.hpp"
#include "os/text_file.hpp"
#include "text/cp850.hpp"
#include "text/number_text.hpp"
#include "text/print_line.hpp"
#include "text/strings.hpp"

namespace bookstore {
namespace {

const std::string kStatusLine = "[ F1 - Help ]    [ Alt/M - Menu ]";
const std::string kInfoHint = "    [ Alt/I - Info ]";
constexpr int kMenuArraySize = 20;

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string name_before_point(const std::string& file) { return file.substr(0, file.find('.')); }

}  // namespace

BookStore::BookStore(app::App& app) : app_(app) {}

// ---------------------------------------------------------------- start-up

void BookStore::start_up() {
  trapped(location::start_up, [&] {
    reader::Form2& f = app_.form2();
    app_.program_version = "Read V-8.3";
    app_.status_line = kStatusLine;
    app_.expected_data_version = 2;
    app_.max_books = 70;
    app_.book_files.assign(static_cast<std::size_t>(app_.max_books) + 1, std::string());

    app_.start_directory = app_.dir();
    f.File1->directory = app_.dir().string();
    app_.reader.set_hit_colours();
    app_.hyperflag_edit = app_.options.hyperflag_edit;
    app_.colours.start_up();
    if (os::file_exists(app_.dir(), "DAT.ERR")) os::remove_file(app_.dir(), "DAT.ERR");
    app_.hyperlink_index_present = os::file_exists(app_.dir(), "index.hyp");

    bool some_book_file =
        os::any_matching(app_.dir(), "DATA.*") || os::any_matching(app_.dir(), "READ*.EXE");
    check_disk_access();
    if (some_book_file) {
      build_extra_programs_menu();
      reload_books();
      build_info_files_menu();
      app_.reader.set_marker_colours();
      if (!f.Timer1->enabled) app_.ui.show(f);
      return;
    }
    f.Timer1->enabled = true;
    app_.result_code = -1;
    app_.ui.hide(f);
  });
}

void BookStore::start_without_books() {
  app_.form2().Timer1->enabled = false;
  // The install dialog opens here; a dialog that leaves no book ends the program.
  app_.exit.exit_report();
}

void BookStore::check_disk_access() {
  trapped(location::check_disk_access, [&] {
    {
      os::TextOutput probe(os::resolve(app_.dir(), "zeb.tmp"), os::TextOutput::Mode::create);
      probe.close();
    }
    os::remove_file(app_.dir(), "zeb.tmp");
  });
}

// ---------------------------------------------------------------- discovery

void BookStore::append_dat_err_line(const std::string& name, float found) {
  std::string line = text::PrintLine()
                         .item("Dataversion")
                         .zone()
                         .number(app_.expected_data_version)
                         .zone()
                         .item(name)
                         .zone()
                         .number(found)
                         .str();
  os::TextOutput log(os::resolve(app_.dir(), "DAT.ERR"), os::TextOutput::Mode::append);
  log.write_line(line);
  log.close();
}

void BookStore::scan_books() {
  trapped(location::scan_books, [&] {
    reader::Form2& f = app_.form2();
    app_.footnote_pane_open = false;
    if (!os::any_matching(app_.dir(), "DATA.*") && !os::any_matching(app_.dir(), "READ*.EXE")) {
      app_.ui.message_box("No DATA.*");
      app_.exit.exit_report();
    }
    f.List2->clear();
    app_.book_files.assign(static_cast<std::size_t>(app_.max_books) + 1, std::string());
    bool full = false;
    for (const char* pattern : {"DATA.*", "READ*.EXE"}) {
      for (const std::string& found : os::list_matching(app_.dir(), pattern)) {
        std::string name = text::ascii_upper(found);
        if (name == "READER.EXE") continue;
        BookCheck check = check_book(app_.dir(), found);
        if (check.status == BookCheckStatus::too_short || check.status == BookCheckStatus::no_marker ||
            check.status == BookCheckStatus::name_mismatch)
          continue;
        if (f.List2->count() >= app_.max_books) {
          full = true;
          break;
        }
        if (check.status == BookCheckStatus::wrong_version) {
          append_dat_err_line(name, check.data_version);
          continue;
        }
        f.List2->add_item(std::string(ConstTrailerRecord(check.trailer).book_title()));
        app_.book_files[static_cast<std::size_t>(f.List2->count())] = name;
      }
      if (full) break;
    }
    build_info_files_menu();
    if (f.List2->count() > 0) f.List2->set_list_index(0);
  });
}

void BookStore::reload_books() {
  reader::Form2& f = app_.form2();
  scan_books();
  app_.navigation.load_marker_list();
  if (f.List2->count() == 0) {
    f.Timer1->enabled = true;
    app_.result_code = -1;
    app_.ui.hide(f);
    return;
  }
  open_book(f.List2->list_index() + 1);
  app_.reader.open_chapter(1);
  app_.reader.show_page(static_cast<std::int64_t>(app_.page_base) + 1);
}

void BookStore::open_book(int b) {
  trapped(location::open_book, [&] {
    reader::Form2& f = app_.form2();
    forms::MenuBar& bar = f.menu_bar();
    app_.current_book_file = app_.book_files.at(static_cast<std::size_t>(b));
    const std::string& book = app_.current_book_file;
    app_.comment_file = companion_name(book, "CMT");
    app_.footnote_file = companion_name(book, "FOT");
    std::string switch_file = companion_name(book, "CFT");

    if (os::file_exists(app_.dir(), switch_file)) {
      os::TextInput in(os::resolve(app_.dir(), switch_file));
      app_.footnote_indicator = static_cast<int>(text::round_half_even(in.read_number()));
    }
    forms::MenuItem* split = bar.find("mensplitscreen");
    if (os::file_exists(app_.dir(), app_.footnote_file)) {
      if (app_.options.footnote_switch) app_.footnote_indicator = app::flag_true;
      split->visible = true;
    } else {
      split->visible = false;
    }
    forms::MenuItem* comments = bar.find("mencomments");
    if (os::file_exists(app_.dir(), app_.comment_file)) {
      if (app_.options.comment_switch) app_.comment_indicator = app::flag_true;
      comments->visible = true;
    } else {
      comments->visible = false;
    }
    build_comment_menu();

    BookFile file(os::resolve(app_.dir(), book));
    file.read_trailer(app_.directory_buffer);
    ConstTrailerRecord trailer(app_.directory_buffer);
    std::int32_t count = bounded_chapter_count(trailer, file.length());
    file.close();
    app_.chapter_codes = std::string(trailer.chapter_codes());
    app_.chapter_base = trailer.chapter_base();
    app_.page_base = trailer.page_base();
    app_.total_pages = trailer.total_pages();
    app_.book_title_line = std::string(trailer.title_line());
    app_.numbered_chapter_count = numbered_chapter_count(app_.chapter_codes, count);

    f.List3->width = trailer.chapter_count() < 100 ? 6 : 7;
    f.List3->visible = false;
    f.List3->clear();
    for (std::string& label : chapter_list_labels(app_.chapter_codes, count))
      f.List3->add_item(std::move(label));
    f.List3->set_list_index(0);
    f.VScroll2->maximum = f.List3->count();
    f.VScroll2->value = 1;
    f.Label23->caption = text::number_text(app_.numbered_chapter_count);
    app_.footnote_pane_open = false;
    f.List3->visible = true;
  });
}

// ---------------------------------------------------------------- menus from the directory

namespace {

// Shows element i of a menu item array for each of the files (at most the array's size), with
// the caption "&" + the name `caption_of` gives and `choose` as its action; hides the rest.
void fill_menu_array(forms::MenuBar& bar, const char* array, const std::vector<std::string>& files,
                     const std::function<std::string(std::string)>& caption_of,
                     const std::function<void(const std::string&)>& choose) {
  for (int i = 0; i < kMenuArraySize; ++i) {
    forms::MenuItem* item = bar.find(array, i);
    if (i >= static_cast<int>(files.size())) {
      item->visible = false;
      continue;
    }
    std::string name = caption_of(text::ascii_lower(name_before_point(files[static_cast<std::size_t>(i)])));
    item->caption = "&" + name;
    item->visible = true;
    item->on_click = [choose, name] { choose(name); };
  }
}

void raise_letter(std::string& s, std::size_t at) {
  if (at < s.size()) s[at] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[at])));
}

}  // namespace

void BookStore::build_extra_programs_menu() {
  forms::MenuBar& bar = app_.form2().menu_bar();
  auto programs = os::list_matching(app_.dir(), "ZEB*.COM");
  if (!programs.empty()) bar.find("menxtra")->visible = true;
  // ZEBCALC.COM is "&Calc"; choosing it runs ZEB + Calc + .COM.
  fill_menu_array(
      bar, "mencomarray", programs,
      [](std::string stem) {
        stem = stem.size() > 3 ? stem.substr(3) : std::string();
        raise_letter(stem, 0);
        return stem;
      },
      [this](const std::string& name) { run_external_program("ZEB" + name + ".COM", false); });
}

void BookStore::build_info_files_menu() {
  reader::Form2& f = app_.form2();
  forms::MenuBar& bar = f.menu_bar();
  auto files = os::list_matching(app_.dir(), "*.UXT");
  if (files.empty()) {
    f.Label25->caption = kStatusLine;
    return;
  }
  if (!ends_with(app_.status_line, kInfoHint)) app_.status_line += kInfoHint;
  f.Label25->caption = app_.status_line;
  bar.find("infofiles")->visible = true;
  // INDEX.UXT is "&Index"; a name that begins with a number above 0 has the letter after the
  // number raised (12NOTES.UXT is "&12Notes").
  fill_menu_array(
      bar, "mnufilearray", files,
      [](std::string stem) {
        std::size_t digits = 0;
        while (digits < stem.size() && std::isdigit(static_cast<unsigned char>(stem[digits])))
          ++digits;
        raise_letter(stem, digits > 0 && text::leading_number(stem) > 0 ? digits : 0);
        return stem;
      },
      [this](const std::string& name) {
        app_.result_code = 3;
        app_.line_marker = 0;
        app_.navigation.show_figure(name + ".UXT");
      });
}

void BookStore::build_comment_menu() {
  forms::MenuBar& bar = app_.form2().menu_bar();
  forms::MenuItem* menu = bar.find("mencoment");
  std::string base = app_.comment_file.substr(0, app_.comment_file.find('.') + 1);
  auto matches = os::list_matching(app_.dir(), base + "CM*");
  std::vector<std::string> alternates;
  for (auto& m : matches)
    if (!text::iequals(m.substr(m.size() >= 3 ? m.size() - 3 : 0), "CMT")) alternates.push_back(m);
  if (alternates.empty()) {
    menu->visible = false;
    return;
  }
  menu->visible = true;
  for (int i = 0; i <= 9; ++i) bar.find("mentarray", i)->visible = i == 0;
  for (auto& m : alternates) {
    char last = m.back();
    if (last >= '1' && last <= '9') bar.find("mentarray", last - '0')->visible = true;
  }
}

// ---------------------------------------------------------------- programs and the end

void BookStore::run_external_program(const std::string& command, bool echo) {
  if (echo) app_.footnote_pane_open = false;
  std::vector<std::string> argv;
  for (std::size_t at = 0; at < command.size();) {
    std::size_t end = command.find(' ', at);
    if (end == std::string::npos) end = command.size();
    if (end > at) argv.push_back(command.substr(at, end - at));
    at = end + 1;
  }
  if (argv.empty()) return;
  argv[0] = os::resolve(app_.dir(), argv[0]).string();
  int status = 0;
  app_.ui.hide_all_forms();
  app_.ui.run_suspended([&] {
    app_.ui.backend().show_plain(echo ? text::cp850_to_utf8(command) + "\n" : std::string());
    status = os::run_program(argv, app_.dir());
  });
  app_.ui.show_all_forms();
  if (status == 126 || status == 127)
    app_.ui.message_box("Cannot run " + command);
}

void BookStore::confirm_exit() {
  if (app_.ui.message_box("     Exit Program", forms::box::ok_cancel) == forms::box::ok)
    app_.exit.exit_report();
}

}  // namespace bookstore
