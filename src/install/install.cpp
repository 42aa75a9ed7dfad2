/*
 * Runs the dialog that installs books from a data disk into the book directory. Enter on a drive
 * leads to list_data_disk(), which either installs a data package at once or fills List1 from the
 * disk's index. From the list, install_selected() and install_all() look a title up again through
 * find_install_entry() and hand the entry to installer_. Row i of List1 has its size in
 * needed_sizes[i], and disk_root_ must be set before a title is looked up. When the dialog ends,
 * install() goes on after show_modal() and reloads the books.
 */
#include "install/install.hpp"

#include <cstdlib>

#include "bookstore/book_store.hpp"
#include "core/exit_report.hpp"
#include "core/core.hpp"
#include "core/failure_trap.hpp"
#include "core/options.hpp"
#include "core/state.hpp"
#include "forms/keys.hpp"
#include "forms/menu.hpp"
#include "forms/ui.hpp"
#include "os/directory.hpp"
#include "os/files.hpp"
#include "os/mounts.hpp"
#include "reader/reader_window.hpp"
#include "text/number_text.hpp"

namespace install {
namespace {

constexpr int kLineTooLong = 23;
constexpr int kFileNotFound = 53;
constexpr int kDiskNotReady = 71;
constexpr int kAccessFailure = 75;
constexpr const char* kPointer = "\x10";  // ►
constexpr int kTrap = core::location::install;

}  // namespace

// The handlers wired here keep `this`, so the object must stay at its address for as long as the
// window or the form can call them.
Install::Install(core::Core& core)
    : core_(core), installer_(core.ui, core.directory, core.exit) {
  core_.window.menus().install.attach([this] { install(); });
  core_.window.start_timer().on_timer = [this] { start_without_books(); };

  Form4& d = form4;
  d.Drive1->on_got_focus = [this] { core::trapped(kTrap, [&] { drive_got_focus(); }); };
  d.Drive1->on_key_down = [this](int& code, int) { list_handling([&] { drive_key_down(code); }); };
  d.List1->on_got_focus = [this] { list_got_focus(); };
  d.List1->on_key_down = [this](int& code, int) { list_handling([&] { list_key_down(code); }); };
  d.List1->on_key_up = [this](int&, int) { show_selection(); };
  d.List1->on_mouse_down = [this](int button, int, int, int y) {
    // A press on a drive shown in the list's place chooses it; one on an entry selects it.
    if (int drive = form4.drive_at_row(y); button == 1 && drive >= 0) form4.Drive1->choose(drive);
    show_selection();
  };
  d.Command1->on_click = [this] {
    core_.ui.set_focus(*form4.Drive1);
    close_install_dialog(true);
  };
  d.Command2->on_click = [this] {
    if (form4.List1->count() == 0) {
      core_.ui.set_focus(*form4.Drive1);
      return;
    }
    list_handling([&] {
      program_check = 0;
      disk_root_ = form4.Drive1->chosen().directory;
      install_selected();
    });
  };
  d.Command3->on_click = [this] {
    list_handling([&] { list_data_disk(); });
    // A package install closes the dialog from within list_data_disk(), so the focus moves only
    // while the form is still up. If the list stayed empty, list_got_focus() sends the focus back
    // to Drive1.
    if (!form4.visible) return;
    core_.ui.set_focus(*form4.List1);
    show_selection();  // as the release of Enter does
  };
}

// ---------------------------------------------------------------- the command

void Install::install() {
  core::trapped(kTrap, [&] {
    reader::ReaderWindow& window = core_.window;
    core_.ui.hide(window.form());
    // Opening on Drive1 brings drive_got_focus() into play first, which offers the drives and
    // measures the free space that later steps read.
    form4.active_control = form4.Drive1;
    core_.ui.show_modal(form4);
    core_.books.reload_books();
    core_.state.navigation.suppress_chapter_mode = true;
    if (window.book_count() == 0) core_.exit.exit_report();
    window.focus_page_list();
    window.select_page(0);
  });
}

void Install::start_without_books() {
  // Stopped before the dialog opens, or the timer could fire again while install() waits in
  // show_modal().
  core_.window.start_timer().enabled = false;
  install();
}

// `aborted` tells leaving without an install from leaving after one. install() reloads the books
// only once the dialog has ended, so after a first install the count may still be 0 here; false
// keeps that from being taken for an empty shelf.
void Install::close_install_dialog(bool aborted) {
  if (aborted && core_.window.book_count() == 0) core_.exit.exit_report();
  core_.ui.end_modal(form4, 0);
  core_.ui.show(core_.window.form());
  core_.ui.show_all_forms();
}

// Catches failure 75 inside the trap, so that it gets its own message and clean-up before
// exit_report(); other failures are rethrown to core::trapped().
template <class F>
void Install::list_handling(F&& f) {
  core::trapped(kTrap, [&] {
    try {
      f();
    } catch (const os::Failure& failure) {
      if (failure.number() != kAccessFailure) throw;
      core_.ui.message_box("You Can't install\rIn Source Directory");
      // The reader's own temporaries ("READ.TMP", "ZBE.TMP") are in the book directory;
      // nothing is deleted on the data disk.
      core_.directory.remove_matching("*.tmp");
      os::Failure reported = failure;
      // A location set nearer to the failure is kept; kTrap only fills an empty one.
      if (reported.location() == 0) reported.set_location(kTrap);
      core_.exit.exit_report(reported);
    }
  });
}

// ---------------------------------------------------------------- drive selection

void Install::drive_got_focus() {
  // C: is the book directory, shown by its whole path.
  std::filesystem::path books = std::filesystem::absolute(core_.directory.path()).lexically_normal();
  // A path of "." in /srv/books becomes "/srv/books/" above, and the parent step drops the final
  // slash. list_drives() compares directories as normalized text, so with the slash a medium
  // mounted there would not be seen as C's own.
  if (!books.has_filename() && books != books.root_path()) books = books.parent_path();
  form4.Drive1->offer(
      list_drives(books, core_.options.drives.value_or(""), os::removable_media(os::read_mount_table())));
  needed_sizes.assign(static_cast<std::size_t>(core_.state.discovery.max_books) + 1, 0);
  empty_install_list();
  // Free space is the book directory's, whichever drive is chosen: that is where books go.
  free_bytes = static_cast<double>(os::free_space(core_.directory.path()));
  form4.Label3->caption = std::string("Free-") + kPointer + text::number_text_double(free_bytes);
  form4.Label5->caption.clear();
  form4.Label6->caption = std::string("Need-") + kPointer + "  ";
}

void Install::drive_key_down(int& code) {
  if (code == forms::key::escape) {
    code = 0;
    close_install_dialog(true);
  } else if (code == forms::key::enter) {
    code = 0;
    list_data_disk();
  }
}

void Install::empty_install_list() {
  forms::ListBox& list = *form4.List1;
  list.visible = false;
  list.clear();
  list.visible = true;
}

void Install::list_data_disk() {
  const Drive drive = form4.Drive1->chosen();
  disk_root_ = drive.directory;
  // A package already in the book directory goes first, before the chosen drive is checked, so it
  // installs even when that drive is not ready.
  if (std::vector<std::string> left = core_.directory.list_matching("zeb*.dat"); !left.empty()) {
    installer_.install_data_package(left.front());
    core_.state.search.result_code.clear();
    close_install_dialog(false);
    return;
  }
  try {
    check_ready(drive);
  } catch (const os::Failure& failure) {
    if (failure.number() != kDiskNotReady) throw;
    core_.ui.message_box("Drive NOT Ready");
    return;
  }
  os::Directory disk(disk_root_);
  // The index is looked for before packages: a disk holding both is listed, not unpacked.
  if (std::optional<std::string> index = disk.find("BOOK1.IND");
      index && disk.file_exists(*index)) {
    fill_install_list(disk_root_ / *index);
    return;
  }
  std::vector<std::string> packages = disk.list_matching("zeb*.dat");
  if (packages.empty()) {
    core_.ui.message_box("NOT a Data Disk");
    return;
  }
  const std::string& package = packages.front();
  // Copied in first because install_data_package() is given a bare name, as for a package found in
  // the book directory above.
  installer_.copy_in("Copy " + (disk_root_ / package).string(), disk_root_ / package, package);
  installer_.install_data_package(package);
  core_.state.search.result_code.clear();
  close_install_dialog(false);
}

// Returns whether the failure was dealt with here. On false the callers rethrow it from their own
// catch blocks.
bool Install::index_damage_told(const os::Failure& failure, const std::filesystem::path& index) {
  // A line longer than the reader's line buffer: the index is named with what is wrong, as a
  // save that fails is, and the dialog goes on.
  if (failure.number() != kLineTooLong) return false;
  core_.ui.message_box(index.string() + "\r\r" + failure.message());
  return true;
}

void Install::fill_install_list(const std::filesystem::path& index) {
  forms::ListBox& list = *form4.List1;
  list.visible = false;
  list.clear();
  // Sets the limit for the loop below: with max_books at 10, eleven entries at most are listed. A
  // size of 0 stands for an unknown need.
  needed_sizes.assign(static_cast<std::size_t>(core_.state.discovery.max_books) + 1, 0);
  InstallIndex in(index);
  try {
    for (std::size_t i = 0; i < needed_sizes.size(); ++i) {
      std::optional<InstallEntry> entry = in.next();
      if (!entry) break;
      needed_sizes[i] = entry->needed_bytes;
      list.add_item(entry->entry_title);
    }
  } catch (const os::Failure& failure) {
    // The entries before the damage are listed, and can be installed.
    if (!index_damage_told(failure, index)) {
      // The rethrow skips the line that shows the list again, so it is done here too.
      list.visible = true;
      throw;
    }
  }
  list.visible = true;
  // An index that yields no entry leaves the list empty, and list_got_focus() then passes the
  // focus on to Drive1.
  if (list.count() > 0) list.set_list_index(0);
  core_.ui.set_focus(list);
}

// ---------------------------------------------------------------- entry selection

void Install::list_got_focus() {
  if (form4.List1->count() == 0) core_.ui.set_focus(*form4.Drive1);
}

void Install::show_selection() {
  const forms::ListBox& list = *form4.List1;
  int i = list.list_index();
  if (list.count() == 0 || i < 0) return;
  double need = static_cast<std::size_t>(i) < needed_sizes.size()
                    ? needed_sizes[static_cast<std::size_t>(i)]
                    : 0;
  form4.Label6->caption = std::string("Need-") + kPointer + "  " +
                          (need == 0 ? std::string(" Unknown") : text::number_text_double(need));
  // Rows count from 0: row 2 of a list of seven is shown as 3 of 7.
  form4.Label5->caption = text::number_text(i + 1) + " of" + text::number_text(list.count());
}

void Install::list_key_down(int& code) {
  // Set to 0 once for the key, so an F10 run starts from 0 and this code does not reset it between
  // books.
  program_check = 0;
  disk_root_ = form4.Drive1->chosen().directory;
  switch (code) {
    case forms::key::escape:
      code = 0;
      core_.ui.set_focus(*form4.Drive1);
      break;
    case forms::key::left:
      code = 0;
      empty_install_list();
      core_.ui.set_focus(*form4.Drive1);
      break;
    case forms::key::enter:
      code = 0;
      install_selected();
      break;
    case forms::key::f10:
      code = 0;
      install_all();
      break;
    default:
      break;
  }
}

// Reads the index anew, since the list holds titles only. Gives nothing when the disk has gone,
// the index is damaged before the title, or the title is not there; otherwise the entry with the
// answer to the space question. The size comes from the list's current row, so the caller must
// have that row selected.
std::optional<Install::FoundEntry> Install::find_install_entry(const std::string& title) {
  std::optional<InstallEntry> entry;
  try {
    check_ready(Drive{form4.Drive1->chosen().letter, disk_root_});
    os::Directory disk(disk_root_);
    const std::filesystem::path index = disk_root_ / disk.find("book1.ind").value_or("book1.ind");
    InstallIndex in(index);
    try {
      // Stops at the first entry with the title, so of two alike the earlier is installed; at the
      // end of the index `entry` is left empty.
      while ((entry = in.next()) && entry->entry_title != title) {
      }
    } catch (const os::Failure& failure) {
      // This rethrow lands in the outer catch, so failures 71 and 53 met while reading are still
      // told as a drive not ready.
      if (!index_damage_told(failure, index)) throw;
      return std::nullopt;
    }
  } catch (const os::Failure& failure) {
    // The disk has gone (or another one is in the drive) since the list was filled.
    if (failure.number() != kDiskNotReady && failure.number() != kFileNotFound) throw;
    core_.ui.message_box("Drive NOT Ready");
    core_.ui.set_focus(*form4.Drive1);
    return std::nullopt;
  }
  if (!entry) return std::nullopt;

  int at = form4.List1->list_index();
  double need = at >= 0 && static_cast<std::size_t>(at) < needed_sizes.size()
                    ? needed_sizes[static_cast<std::size_t>(at)]
                    : 0;
  // Stands when no question is asked, so callers need to test for cancel only.
  int answer = forms::box::ok;
  // With 1,000,000 bytes free, a need of 1,000,000 or more gets the first question, 500,000 to
  // 999,999 the second, and less than that none.
  if (need != 0 && need >= free_bytes)
    answer = core_.ui.message_box("Not Enough Disk Space\r\r   Install  anyway",
                                 forms::box::ok_cancel, title);
  else if (need != 0 && need >= free_bytes / 2)
    answer =
        core_.ui.message_box("You may NOT have enough\r    Free disk space\r\r    Install  Anyway",
                            forms::box::ok_cancel, title);
  return FoundEntry{std::move(*entry), answer};
}

void Install::install_package(const InstallEntry& entry) {
  // The drive list would get the focus again here; every caller closes the dialog next, so it
  // is left where it is: a focus change queued now would reach the drive list inside the
  // message boxes of the next book of an F10 run and empty the list it works through.
  installer_.install_package(entry, disk_root_, program_check);
}

void Install::install_selected() {
  if (form4.List1->count() == 0) {
    core_.ui.set_focus(*form4.Drive1);
    return;
  }
  std::optional<FoundEntry> found = find_install_entry(form4.List1->text());
  // Comes before the forms are hidden, so a cancelled install leaves the dialog on the screen.
  if (!found || found->disk_answer == forms::box::cancel) return;
  core_.ui.hide_all_forms();
  core_.ui.clear_screen();
  install_package(found->entry);
  finish();
}

void Install::install_all() {
  forms::ListBox& list = *form4.List1;
  const int count = list.count();
  if (core_.ui.message_box("Install" + text::number_text(count) + " Books", forms::box::ok_cancel) !=
      forms::box::ok)
    return;
  for (int i = 0; i < count; ++i) {
    // Events handled during a message box or an install can empty the list after `count` was
    // taken, and then there is no title left to look up.
    if (list.count() == 0) {
      core_.ui.set_focus(*form4.Drive1);
      return;
    }
    // Selected before the lookup because find_install_entry() takes the needed size from the
    // current row.
    list.set_list_index(i);
    std::optional<FoundEntry> found = find_install_entry(list.text());
    // An entry that cannot be found ends the whole run, while Cancel at the space question passes
    // over that one book.
    if (!found) return;
    if (found->disk_answer == forms::box::cancel) continue;
    core_.ui.hide_all_forms();
    core_.ui.clear_screen();
    install_package(found->entry);
  }
  core_.ui.hide_all_forms();
  core_.ui.clear_screen();
  core_.ui.show_all_forms();
  finish();
}

// Ends a successful install. Stopping the timer keeps start_without_books() from opening the
// dialog a second time.
void Install::finish() {
  core_.state.search.result_code.clear();
  core_.window.start_timer().enabled = false;
  close_install_dialog(false);
}

}  // namespace install
