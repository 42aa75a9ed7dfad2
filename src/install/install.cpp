#include "install/install.hpp"

#include <cstdlib>

#include "app/app.hpp"
#include "app/failure_trap.hpp"
#include "forms/keys.hpp"
#include "os/files.hpp"
#include "os/mounts.hpp"
#include "text/number_text.hpp"

namespace install {
namespace {

constexpr int kFileNotFound = 53;
constexpr int kDiskNotReady = 71;
constexpr int kAccessFailure = 75;
constexpr const char* kPointer = "\x10";  // ►
constexpr int kTrap = app::location::install;


}  // namespace

Install::Install(app::App& app) : app_(app), installer_(app) {
  reader::Form2& f = app_.form2();
  f.install->attach([this] { install(); });
  f.Timer1->on_timer = [this] { start_without_books(); };

  Form4& d = form4;
  d.Drive1->on_got_focus = [this] { app::trapped(kTrap, [&] { drive_got_focus(); }); };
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
    app_.ui.set_focus(*form4.Drive1);
    close_install_dialog(true);
  };
  d.Command2->on_click = [this] {
    if (form4.List1->count() == 0) {
      app_.ui.set_focus(*form4.Drive1);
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
    if (!form4.visible) return;
    app_.ui.set_focus(*form4.List1);
    show_selection();  // as the release of Enter does
  };
}

// ---------------------------------------------------------------- the command

void Install::install() {
  app::trapped(kTrap, [&] {
    reader::Form2& f = app_.form2();
    app_.ui.hide(f);
    form4.active_control = form4.Drive1;
    app_.ui.show_modal(form4);
    app_.books.reload_books();
    app_.suppress_chapter_mode = app::flag_true;
    if (f.List2->count() == 0) app_.exit.exit_report();
    app_.ui.set_focus(*f.List1);
    f.List1->set_list_index(0);
  });
}

void Install::start_without_books() {
  app_.form2().Timer1->enabled = false;
  install();
}

void Install::close_install_dialog(bool aborted) {
  if (aborted && app_.form2().List2->count() == 0) app_.exit.exit_report();
  app_.ui.end_modal(form4, 0);
  app_.ui.show(app_.form2());
  app_.ui.show_all_forms();
}

template <class F>
void Install::list_handling(F&& f) {
  app::trapped(kTrap, [&] {
    try {
      f();
    } catch (const os::Failure& failure) {
      if (failure.number() != kAccessFailure) throw;
      app_.ui.message_box("You Can't install\rIn Source Directory");
      // The reader's own temporaries ("READ.TMP", "ZBE.TMP") are in the book directory;
      // nothing is deleted on the data disk.
      app_.directory.remove_matching("*.tmp");
      os::Failure reported = failure;
      if (reported.location() == 0) reported.set_location(kTrap);
      app_.exit.exit_report(reported);
    }
  });
}

// ---------------------------------------------------------------- drive selection

void Install::drive_got_focus() {
  // C: is the book directory, shown by its whole path.
  std::filesystem::path books = std::filesystem::absolute(app_.dir()).lexically_normal();
  if (!books.has_filename() && books != books.root_path()) books = books.parent_path();
  form4.Drive1->offer(
      list_drives(books, app_.options.drives.value_or(""), os::removable_media(os::read_mount_table())));
  needed_sizes.assign(static_cast<std::size_t>(app_.max_books) + 1, 0);
  empty_install_list();
  // Free space is the book directory's, whichever drive is chosen: that is where books go.
  free_bytes = static_cast<double>(os::free_space(app_.dir()));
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
  if (std::vector<std::string> left = app_.directory.list_matching("zeb*.dat"); !left.empty()) {
    installer_.install_data_package(left.front());
    app_.result_code = 0;
    close_install_dialog(false);
    return;
  }
  try {
    check_ready(drive);
  } catch (const os::Failure& failure) {
    if (failure.number() != kDiskNotReady) throw;
    app_.ui.message_box("Drive NOT Ready");
    return;
  }
  os::Directory disk(disk_root_);
  if (std::optional<std::string> index = disk.find("BOOK1.IND");
      index && disk.file_exists(*index)) {
    fill_install_list(disk_root_ / *index);
    return;
  }
  std::vector<std::string> packages = disk.list_matching("zeb*.dat");
  if (packages.empty()) {
    app_.ui.message_box("NOT a Data Disk");
    return;
  }
  const std::string& package = packages.front();
  installer_.copy_in("Copy " + (disk_root_ / package).string(), disk_root_ / package, package);
  installer_.install_data_package(package);
  app_.result_code = 0;
  close_install_dialog(false);
}

void Install::fill_install_list(const std::filesystem::path& index) {
  forms::ListBox& list = *form4.List1;
  list.visible = false;
  list.clear();
  needed_sizes.assign(static_cast<std::size_t>(app_.max_books) + 1, 0);
  InstallIndex in(index);
  for (std::size_t i = 0; i < needed_sizes.size(); ++i) {
    std::optional<InstallEntry> entry = in.next();
    if (!entry) break;
    needed_sizes[i] = entry->needed_bytes;
    list.add_item(entry->entry_title);
  }
  list.visible = true;
  if (list.count() > 0) list.set_list_index(0);
  app_.ui.set_focus(list);
}

// ---------------------------------------------------------------- entry selection

void Install::list_got_focus() {
  if (form4.List1->count() == 0) app_.ui.set_focus(*form4.Drive1);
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
  form4.Label5->caption = text::number_text(i + 1) + " of" + text::number_text(list.count());
}

void Install::list_key_down(int& code) {
  program_check = 0;
  disk_root_ = form4.Drive1->chosen().directory;
  switch (code) {
    case forms::key::escape:
      code = 0;
      app_.ui.set_focus(*form4.Drive1);
      break;
    case forms::key::left:
      code = 0;
      empty_install_list();
      app_.ui.set_focus(*form4.Drive1);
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

std::optional<Install::FoundEntry> Install::find_install_entry(const std::string& title) {
  std::optional<InstallEntry> entry;
  try {
    check_ready(Drive{form4.Drive1->chosen().letter, disk_root_});
    os::Directory disk(disk_root_);
    InstallIndex in(disk_root_ / disk.find("book1.ind").value_or("book1.ind"));
    while ((entry = in.next()) && entry->entry_title != title) {
    }
  } catch (const os::Failure& failure) {
    // The disk has gone (or another one is in the drive) since the list was filled.
    if (failure.number() != kDiskNotReady && failure.number() != kFileNotFound) throw;
    app_.ui.message_box("Drive NOT Ready");
    app_.ui.set_focus(*form4.Drive1);
    return std::nullopt;
  }
  if (!entry) return std::nullopt;

  int at = form4.List1->list_index();
  double need = at >= 0 && static_cast<std::size_t>(at) < needed_sizes.size()
                    ? needed_sizes[static_cast<std::size_t>(at)]
                    : 0;
  int answer = forms::box::ok;
  if (need != 0 && need >= free_bytes)
    answer = app_.ui.message_box("Not Enough Disk Space\r\r   Install  anyway",
                                 forms::box::ok_cancel, title);
  else if (need != 0 && need >= free_bytes / 2)
    answer =
        app_.ui.message_box("You may NOT have enough\r    Free disk space\r\r    Install  Anyway",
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
    app_.ui.set_focus(*form4.Drive1);
    return;
  }
  std::optional<FoundEntry> found = find_install_entry(form4.List1->text());
  if (!found || found->disk_answer == forms::box::cancel) return;
  app_.ui.hide_all_forms();
  app_.ui.clear_screen();
  install_package(found->entry);
  finish();
}

void Install::install_all() {
  forms::ListBox& list = *form4.List1;
  const int count = list.count();
  if (app_.ui.message_box("Install" + text::number_text(count) + " Books", forms::box::ok_cancel) !=
      forms::box::ok)
    return;
  for (int i = 0; i < count; ++i) {
    if (list.count() == 0) {
      app_.ui.set_focus(*form4.Drive1);
      return;
    }
    list.set_list_index(i);
    std::optional<FoundEntry> found = find_install_entry(list.text());
    if (!found) return;
    if (found->disk_answer == forms::box::cancel) continue;
    app_.ui.hide_all_forms();
    app_.ui.clear_screen();
    install_package(found->entry);
  }
  app_.ui.hide_all_forms();
  app_.ui.clear_screen();
  app_.ui.show_all_forms();
  finish();
}

void Install::finish() {
  app_.result_code = 0;
  app_.form2().Timer1->enabled = false;
  close_install_dialog(false);
}

}  // namespace install
