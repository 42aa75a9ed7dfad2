#include "bookstore/book_store.hpp"

#include <array>
#include <chrono>
#include <thread>
#include <vector>

#include "core/exit_report.hpp"
#include "core/core.hpp"
#include "core/failure_trap.hpp"
#include "core/notices.hpp"
#include "core/options.hpp"
#include "core/state.hpp"
#include "forms/control.hpp"
#include "forms/menu.hpp"
#include "forms/ui.hpp"
#include "os/commands.hpp"
#include "os/directory.hpp"
#include "reader/position.hpp"
#include "reader/reader_window.hpp"
#include "records/book_records.hpp"
#include "scan/book_discovery.hpp"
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
constexpr int kDiskTestAttempts = 20;
constexpr int kFileNotFound = 53;
constexpr int kFileExists = 58;

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string name_before_point(const std::string& file) { return file.substr(0, file.find('.')); }

}  // namespace

BookStore::BookStore(core::Core& core) : core_(core) {
  const reader::ReaderMenus& menus = core_.window.menus();
  menus.quit.attach([this] { core_.exit.confirm_exit(); });
  // A book truncated or replaced while open: the books are read afresh.
  core_.notices.book_changed.subscribe([this] { reload_books(); });
  // ZEBCALC.COM is "&Calc"; choosing it runs ZEB + Calc + .COM.
  for (std::size_t i = 0; i < menus.extra_programs.size(); ++i)
    menus.extra_programs[i]->attach([this, i] {
      if (i < extra_programs_.size()) run_external_program("ZEB" + extra_programs_[i] + ".COM", false);
    });
}

// ---------------------------------------------------------------- start-up

void BookStore::set_up() {
  core::Discovery& discovery = core_.state.discovery;
  discovery.program_version = "Read V-8.3";
  discovery.status_line = kStatusLine;
  discovery.expected_data_version = 2;
  discovery.max_books = 70;
  discovery.book_files.assign(static_cast<std::size_t>(discovery.max_books) + 1, std::string());

  discovery.start_directory = core_.directory.path();
  core_.window.program_list().directory = &core_.directory;
  core_.window.set_hit_colours();
  discovery.hyperflag_edit = core_.options.hyperflag_edit;
}

void BookStore::open_library() {
  os::Directory& directory = core_.directory;
  if (directory.file_exists("DAT.ERR")) directory.remove_file("DAT.ERR");
  core_.state.discovery.hyperlink_index_present = directory.file_exists("index.hyp");

  bool some_book_file = scan::any_book_file(directory);
  check_disk_access();
  reader::ReaderWindow& window = core_.window;
  if (some_book_file) {
    build_extra_programs_menu();
    reload_books();
    build_info_files_menu();
    window.set_marker_colours();
    if (!window.start_timer().enabled) core_.ui.show(window.form());
    return;
  }
  wait_for_install();
}

void BookStore::wait_for_install() {
  reader::ReaderWindow& window = core_.window;
  window.start_timer().enabled = true;
  core_.state.search.result_code.set(core::ResultCode::no_book);
  core_.ui.hide(window.form());
}

void BookStore::check_disk_access() {
  core::trapped(core::location::check_disk_access, [&] {
    os::Directory& directory = core_.directory;
    // A file of that name that is gone already is no failure: another reader starting in the
    // same directory makes and deletes the same file, and may have taken ours away.
    auto remove_probe = [&] {
      try {
        directory.remove_file(kDiskTestFile);
      } catch (const os::Failure& failure) {
        if (failure.number() != kFileNotFound) throw;
      }
    };
    // The reader makes the file itself, new. An entry of that name already there (left over
    // from a run that was killed, a link or a FIFO put there, or another reader's test file) is
    // deleted and the file made again: the entry and never what a link points to, so nothing
    // outside the directory is written and nothing can block.
    for (int attempt = 1;; ++attempt) {
      try {
        os::TextOutput probe(directory.resolve_for_writing(kDiskTestFile),
                             os::TextOutput::Mode::create_new);
        probe.close();
        break;
      } catch (const os::Failure& failure) {
        if (failure.number() != kFileExists || attempt == kDiskTestAttempts) throw;
      }
      remove_probe();
      std::this_thread::sleep_for(std::chrono::milliseconds(attempt));
    }
    remove_probe();
  });
}

// ---------------------------------------------------------------- discovery

void BookStore::append_dat_err_line(const std::string& name, float found) {
  std::string line = text::PrintLine()
                         .item("Dataversion")
                         .zone()
                         .number(core_.state.discovery.expected_data_version)
                         .zone()
                         .item(name)
                         .zone()
                         .number(found)
                         .str();
  os::TextOutput log(core_.directory.resolve_for_writing("DAT.ERR"), os::TextOutput::Mode::append);
  log.write_line(line);
  log.close();
}

void BookStore::scan_books() { discover_books(); }

std::optional<records::CheckedBook> BookStore::discover_books() {
  std::optional<records::CheckedBook> first;
  core::trapped(core::location::scan_books, [&] {
    os::Directory& directory = core_.directory;
    core::Discovery& discovery = core_.state.discovery;
    forms::ListBox& list = core_.window.book_list();
    core_.state.page.footnote_pane_open = false;
    if (!scan::any_book_file(directory)) {
      core_.ui.message_box("No DATA.*");
      core_.exit.exit_report();
    }
    list.clear();
    discovery.book_files.assign(static_cast<std::size_t>(discovery.max_books) + 1, std::string());
    for (const std::string& found : scan::book_candidates(directory)) {
      std::string name = text::ascii_upper(found);
      records::BookFile file(directory.path() / found);
      records::BookCheck check = records::check_book(file, found);
      // Not a book, silently; only a book of another data version is logged.
      if (!check.is_book() && check.status != records::BookCheckStatus::wrong_version) continue;
      if (list.count() >= discovery.max_books) break;
      if (check.status == records::BookCheckStatus::wrong_version) {
        append_dat_err_line(name, check.data_version);
        continue;
      }
      list.add_item(std::string(records::ConstTrailerRecord(check.trailer).book_title()));
      discovery.book_files[static_cast<std::size_t>(list.count())] = name;
      // The first book is the one shown next: its file stays open for its first screen, when
      // the book's name stands for this file (not another spelling of it in the directory).
      if (list.count() == 1 && directory.resolve_inside(name) == directory.path() / found)
        first = records::CheckedBook{name, std::move(file), std::move(check)};
    }
    build_info_files_menu();
    if (list.count() > 0) list.set_list_index(0);
  });
  return first;
}

void BookStore::reload_books() {
  // Discovery and the first screen of the first book are one pass over the directory.
  os::Directory::Pass pass(core_.directory);
  std::optional<records::CheckedBook> first = discover_books();
  core_.notices.books_reloaded.publish();
  if (core_.window.book_count() == 0) {
    wait_for_install();
    return;
  }
  int b = core_.window.selected_book() + 1;
  if (first)
    core_.position.open_book_at_first_page(b, *first);
  else
    core_.position.open_book_at_first_page(b);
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
  const reader::ReaderMenus& menus = core_.window.menus();
  auto programs = core_.directory.list_matching("ZEB*.COM");
  if (!programs.empty()) menus.extra.visible = true;
  extra_programs_ = menu_names<reader::ReaderMenus::array_size>(programs, [](std::string stem) {
    stem = stem.size() > 3 ? stem.substr(3) : std::string();
    raise_letter(stem, 0);
    return stem;
  });
  fill_menu_array(menus.extra_programs, extra_programs_);
}

void BookStore::build_info_files_menu() {
  reader::ReaderWindow& window = core_.window;
  auto files = core_.directory.list_matching("*.UXT");
  if (files.empty()) {
    window.set_status_text(kStatusLine);
    return;
  }
  std::string& status_line = core_.state.discovery.status_line;
  if (!ends_with(status_line, kInfoHint)) status_line += kInfoHint;
  window.show_reading_status();
  window.menus().information.visible = true;
  // INDEX.UXT is "&Index"; a name that begins with a number above 0 has the letter after the
  // number raised (12NOTES.UXT is "&12Notes").
  info_files_ = menu_names<reader::ReaderMenus::array_size>(files, [](std::string stem) {
    std::size_t digits = 0;
    while (digits < stem.size() && stem[digits] >= '0' && stem[digits] <= '9') ++digits;
    raise_letter(stem, digits > 0 && text::leading_number(stem) > 0 ? digits : 0);
    return stem;
  });
  fill_menu_array(window.menus().information_files, info_files_);
}

// ---------------------------------------------------------------- programs and the end

void BookStore::run_external_program(const std::string& command, bool echo) {
  if (echo) core_.state.page.footnote_pane_open = false;
  std::vector<std::string> argv;
  for (std::size_t at = 0; at < command.size();) {
    std::size_t end = command.find(' ', at);
    if (end == std::string::npos) end = command.size();
    if (end > at) argv.push_back(command.substr(at, end - at));
    at = end + 1;
  }
  if (argv.empty()) return;
  argv[0] = core_.directory.resolve_inside(argv[0]).string();
  int status = 0;
  forms::Ui& ui = core_.ui;
  ui.hide_all_forms();
  ui.run_suspended([&] {
    ui.backend().show_plain(echo ? text::cp850_to_utf8(command) + "\n" : std::string());
    status = os::run_program(argv, core_.directory.path());
  });
  // What the program made or removed is read with the whole directory again, however soon
  // after the reader's own changes it came.
  core_.directory.changed();
  ui.show_all_forms();
  if (status == 126 || status == 127) ui.message_box("Cannot run " + command);
}

}  // namespace bookstore
