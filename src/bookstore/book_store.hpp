#pragma once
// Start-up and book discovery: the start-up steps, the disk-access test, finding the valid
// books (and logging those of another data version in "DAT.ERR"), reading them afresh, the
// menus of extra programs and information files, and running external programs.
#include <optional>
#include <string>
#include <vector>

#include "records/book_records.hpp"

namespace core {
struct Core;
}

namespace bookstore {

class BookStore {
 public:
  explicit BookStore(core::Core& core);

  // The start of the reader window's load event: the fixed texts and limits, the start
  // directory and the command-line switches.
  void set_up();
  // The rest of it, after the colours: the disk-access test and the books, or the install
  // dialog's timer when the directory holds none.
  void open_library();

  void check_disk_access();
  void scan_books();
  void reload_books();
  void build_extra_programs_menu();
  void build_info_files_menu();
  // The names the information menu shows, without the "&"; element i is the file name + ".UXT".
  const std::vector<std::string>& info_files() const { return info_files_; }
  // Hides the forms, clears the screen, optionally prints the command line, runs the command
  // (its first word is a program in the book directory, the rest its arguments) and shows the
  // forms again.
  void run_external_program(const std::string& command, bool echo);

 private:
  // scan_books, giving the first book found with its file still open (none when there is no
  // book): it is the book shown next.
  std::optional<records::CheckedBook> discover_books();
  void append_dat_err_line(const std::string& name, float found);
  // No book to show: the window hidden, its timer opens the install dialog.
  void wait_for_install();
  core::Core& core_;
  // The names the extra-programs and information menus show, without the "&".
  std::vector<std::string> extra_programs_;
  std::vector<std::string> info_files_;
};

}  // namespace bookstore
