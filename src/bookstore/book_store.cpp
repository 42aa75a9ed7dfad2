#include "bookstore/book_store.hpp"

#include <array>
#include <vector>

#include "app/app.hpp"
#include "app/failure_trap.hpp"
#include "os/commands.hpp"
#include "os/text_file.hpp"
#include "text/cp850.hpp"
#include "text/number_text.hpp"
#include "text/numbers.hpp"
#include "text/print_line.hpp"
#include "text/strings.hpp"

namespace bookstore {
namespace {

const std::string kStatusLine = "[ F1 - Help ]    [ Alt/M - Menu ]";
const std::string kInfoHint = "    [ Alt/I - Info ]";
constexpr const char* kDiskTestFile = "zeb.tmp";

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string name_before_point(const std::string& file) { return file.substr(0, file.find('.')); }

}  // namespace

BookStore::BookStore(app::App& app) : app_(app) {
  reader::Form2& f = app_.form2();
  f.menexit->attach([this] { confirm_exit(); });
  // ZEBCALC.COM is "&Calc"; choosing it runs ZEB + Calc + .COM.
  for (std::size_t i = 0; i < f.mencomarray.size(); ++i)
    f.mencomarray[i]->attach([this, i] {
      if (i < extra_programs_.size()) run_external_program("ZEB" + extra_programs_[i] + ".COM", false);
    });
  for (std::size_t i = 0; i < f.mnufilearray.size(); ++i)
    f.mnufilearray[i]->attach([this, i] {
      if (i >= info_files_.size()) return;
      app_.result_code = 3;
      app_.line_marker = 0;
      app_.figures.show_figure(info_files_[i] + ".UXT");
    });
}

// ---------------------------------------------------------------- start-up

void BookStore::start_up() {
  app::trapped(app::location::start_up, [&] {
    reader::Form2& f = app_.form2();
    app_.program_version = "Read V-8.3";
    app_.status_line = kStatusLine;
    app_.expected_data_version = 2;
    app_.max_books = 70;
    app_.book_files.assign(static_cast<std::size_t>(app_.max_books) + 1, std::string());

    app_.start_directory = app_.dir();
    f.File1->directory = &app_.directory;
    app_.reader.set_hit_colours();
    app_.hyperflag_edit = app_.options.hyperflag_edit;
    app_.colours.start_up();
    if (app_.directory.file_exists("DAT.ERR")) app_.directory.remove_file("DAT.ERR");
    app_.hyperlink_index_present = app_.directory.file_exists("index.hyp");

    bool some_book_file =
        app_.directory.any_matching("DATA.*") || app_.directory.any_matching("READ*.EXE");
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

void BookStore::check_disk_access() {
  app::trapped(app::location::check_disk_access, [&] {
    // The reader makes the file itself, new: an entry of that name left over (from a run that
    // was killed, or a link or a FIFO put there) is deleted first, the entry and never what a
    // link points to, so nothing outside the directory is written and nothing can block.
    if (app_.directory.find(kDiskTestFile)) app_.directory.remove_file(kDiskTestFile);
    {
      os::TextOutput probe(app_.directory.resolve_for_writing(kDiskTestFile),
                           os::TextOutput::Mode::create_new);
      probe.close();
    }
    app_.directory.remove_file(kDiskTestFile);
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
  os::TextOutput log(app_.directory.resolve_for_writing("DAT.ERR"), os::TextOutput::Mode::append);
  log.write_line(line);
  log.close();
}

void BookStore::scan_books() {
  app::trapped(app::location::scan_books, [&] {
    reader::Form2& f = app_.form2();
    app_.footnote_pane_open = false;
    if (!app_.directory.any_matching("DATA.*") && !app_.directory.any_matching("READ*.EXE")) {
      app_.ui.message_box("No DATA.*");
      app_.exit.exit_report();
    }
    f.List2->clear();
    app_.book_files.assign(static_cast<std::size_t>(app_.max_books) + 1, std::string());
    bool full = false;
    for (const char* pattern : {"DATA.*", "READ*.EXE"}) {
      for (const std::string& found : app_.directory.list_matching(pattern)) {
        std::string name = text::ascii_upper(found);
        if (name == "READER.EXE") continue;
        records::BookCheck check = records::check_book(app_.dir(), found);
        if (check.status == records::BookCheckStatus::too_short || check.status == records::BookCheckStatus::no_marker ||
            check.status == records::BookCheckStatus::name_mismatch)
          continue;
        if (f.List2->count() >= app_.max_books) {
          full = true;
          break;
        }
        if (check.status == records::BookCheckStatus::wrong_version) {
          append_dat_err_line(name, check.data_version);
          continue;
        }
        f.List2->add_item(std::string(records::ConstTrailerRecord(check.trailer).book_title()));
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
  app_.marks.load_marker_list();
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

int BookStore::installed_book_position(const std::string& name) const {
  for (int b = 1; b <= app_.max_books; ++b)
    if (static_cast<std::size_t>(b) < app_.book_files.size() &&
        app_.book_files[static_cast<std::size_t>(b)] == name)
      return b;
  return 0;
}

void BookStore::open_book(int b) {
  app::trapped(app::location::open_book, [&] {
    reader::Form2& f = app_.form2();
    app_.current_book_file = app_.book_files.at(static_cast<std::size_t>(b));
    const std::string& book = app_.current_book_file;
    app_.comment_file = records::companion_name(book, "CMT");
    app_.footnote_file = records::companion_name(book, "FOT");
    std::string switch_file = records::companion_name(book, "CFT");

    if (app_.directory.file_exists(switch_file)) {
      os::TextInput in(app_.directory.resolve_inside(switch_file));
      app_.footnote_indicator = text::saturating_int(in.read_number());
    }
    bool has_footnotes = app_.directory.file_exists(app_.footnote_file);
    if (has_footnotes && app_.options.footnote_switch) app_.footnote_indicator = app::flag_true;
    f.mensplitscreen->visible = has_footnotes;
    bool has_comments = app_.directory.file_exists(app_.comment_file);
    if (has_comments && app_.options.comment_switch) app_.comment_indicator = app::flag_true;
    f.mencomments->visible = has_comments;
    app_.comments.build_comment_menu();

    records::BookFile file(app_.directory.resolve_inside(book));
    app_.book_identity = file.identity();
    file.read_trailer(app_.directory_buffer);
    records::ConstTrailerRecord trailer(app_.directory_buffer);
    std::int32_t count = records::bounded_chapter_count(trailer, file.length());
    file.close();
    app_.chapter_codes = std::string(trailer.chapter_codes());
    app_.chapter_base = trailer.chapter_base();
    app_.page_base = trailer.page_base();
    app_.total_pages = trailer.total_pages();
    app_.book_title_line = std::string(trailer.title_line());
    app_.numbered_chapter_count = records::numbered_chapter_count(app_.chapter_codes, count);

    f.List3->width = trailer.chapter_count() < 100 ? 6 : 7;
    f.List3->visible = false;
    f.List3->clear();
    for (std::string& label : records::chapter_list_labels(app_.chapter_codes, count))
      f.List3->add_item(std::move(label));
    f.List3->set_list_index(0);
    f.VScroll2->maximum = f.List3->count();
    f.VScroll2->value = 1;
    f.Label23->caption = text::number_text(app_.numbered_chapter_count);
    app_.footnote_pane_open = false;
    app_.help_screens.overview.book_opened();
    f.List3->visible = true;
  });
}

// ---------------------------------------------------------------- menus from the directory

namespace {

// Shows element i of a menu item array for each of the names (at most the array's size), with
// the caption "&" + the name; hides the rest.
template <std::size_t N>
void fill_menu_array(const std::array<forms::MenuItem*, N>& items,
                     const std::vector<std::string>& names) {
  for (std::size_t i = 0; i < N; ++i) {
    items[i]->visible = i < names.size();
    if (i < names.size()) items[i]->caption = "&" + names[i];
  }
}

void raise_letter(std::string& s, std::size_t at) {
  if (at < s.size() && s[at] >= 'a' && s[at] <= 'z') s[at] = static_cast<char>(s[at] - 'a' + 'A');
}

// The names the menu shows for the files: the name before the point, lower-cased, made by
// `shape`, at most as many as the menu holds.
template <std::size_t N, class Shape>
std::vector<std::string> menu_names(const std::vector<std::string>& files, Shape shape) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < files.size() && i < N; ++i)
    names.push_back(shape(text::ascii_lower(name_before_point(files[i]))));
  return names;
}

}  // namespace

void BookStore::build_extra_programs_menu() {
  reader::Form2& f = app_.form2();
  auto programs = app_.directory.list_matching("ZEB*.COM");
  if (!programs.empty()) f.menxtra->visible = true;
  extra_programs_ = menu_names<reader::Form2::menu_array_size>(programs, [](std::string stem) {
    stem = stem.size() > 3 ? stem.substr(3) : std::string();
    raise_letter(stem, 0);
    return stem;
  });
  fill_menu_array(f.mencomarray, extra_programs_);
}

void BookStore::build_info_files_menu() {
  reader::Form2& f = app_.form2();
  auto files = app_.directory.list_matching("*.UXT");
  if (files.empty()) {
    f.Label25->caption = kStatusLine;
    return;
  }
  if (!ends_with(app_.status_line, kInfoHint)) app_.status_line += kInfoHint;
  f.Label25->caption = app_.status_line;
  f.infofiles->visible = true;
  // INDEX.UXT is "&Index"; a name that begins with a number above 0 has the letter after the
  // number raised (12NOTES.UXT is "&12Notes").
  info_files_ = menu_names<reader::Form2::menu_array_size>(files, [](std::string stem) {
    std::size_t digits = 0;
    while (digits < stem.size() && stem[digits] >= '0' && stem[digits] <= '9') ++digits;
    raise_letter(stem, digits > 0 && text::leading_number(stem) > 0 ? digits : 0);
    return stem;
  });
  fill_menu_array(f.mnufilearray, info_files_);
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
  argv[0] = app_.directory.resolve_inside(argv[0]).string();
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
