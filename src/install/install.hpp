#pragma once
// Installing books from a data disk: the Install New Book command and its dialog Form4, opened
// from the menu and by the reader window's timer at a start without books.
//
// The dialog has two working states: drive selection (the install list empty, the drive list
// focused) and entry selection (the install list filled from the chosen disk's "BOOK1.IND").
// Every way out goes through close_install_dialog; the books are then read again.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "install/install_dialog.hpp"
#include "install/install_index.hpp"
#include "install/package_installer.hpp"

namespace core {
struct Core;
}
namespace os {
class Failure;
}

namespace install {

class Install {
 public:
  explicit Install(core::Core& core);

  // The Install New Book command: the reader window hidden, the dialog shown modally, the
  // books read again when it closes; with no book left the program ends.
  void install();
  // What Timer1 does at a start without books.
  void start_without_books();

  // Enter on the drive list: a data package in the book directory is installed at once;
  // otherwise the chosen disk's index fills the install list, or its single data package is
  // copied in and installed.
  void list_data_disk();

  struct FoundEntry {
    InstallEntry entry;
    int disk_answer;  // forms::box::ok or forms::box::cancel
  };
  // The entry of that title in the disk's index, and the answer to a disk space warning (OK
  // when none was needed). Nothing when the index has no such entry, or the disk has gone.
  std::optional<FoundEntry> find_install_entry(const std::string& title);
  void install_package(const InstallEntry& entry);
  void close_install_dialog(bool aborted);
  double program_reachable(const std::string& command_line) {
    return installer_.program_reachable(command_line);
  }

  Form4 form4;

  // ---- the dialog's state
  double free_bytes = 0;
  std::vector<double> needed_sizes;  // positions 0..max_books of the install list
  float program_check = 0;           // 0: not tested; else program_reachable's length

 private:
  void drive_got_focus();
  void drive_key_down(int& code);
  void list_got_focus();
  void list_key_down(int& code);
  void show_selection();
  void install_selected();
  void install_all();
  void finish();
  void empty_install_list();
  void fill_install_list(const std::filesystem::path& index);
  // A failure in reading the install index that the dialog tells and goes on from: true when
  // it was told.
  bool index_damage_told(const os::Failure& failure, const std::filesystem::path& index);
  // The install list's handling under its failure rules.
  template <class F>
  void list_handling(F&& f);

  core::Core& core_;
  PackageInstaller installer_;
  std::filesystem::path disk_root_;
};

}  // namespace install
