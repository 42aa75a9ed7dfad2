#pragma once
// Start-up and book discovery: the start-up order, the disk-access test, finding the valid
// books (and logging those of another data version in "DAT.ERR"), opening a book, the menus of
// extra programs and information files, running external programs, and the exit prompt.
#include <string>
#include <vector>

namespace app {
class App;
}

namespace bookstore {

class BookStore {
 public:
  explicit BookStore(app::App& app);

  // The reader window's load event.
  void start_up();

  void check_disk_access();
  void scan_books();
  void reload_books();
  void open_book(int b);
  // The position (1..max_books) of the book file `name` in book_files, compared exactly; 0
  // when that book is not installed.
  int installed_book_position(const std::string& name) const;
  void build_extra_programs_menu();
  void build_info_files_menu();
  // Hides the forms, clears the screen, optionally prints the command line, runs the command
  // (its first word is a program in the book directory, the rest its arguments) and shows the
  // forms again.
  void run_external_program(const std::string& command, bool echo);
  void confirm_exit();

 private:
  void append_dat_err_line(const std::string& name, float found);
  app::App& app_;
  // The names the extra-programs and information menus show, without the "&".
  std::vector<std::string> extra_programs_;
  std::vector<std::string> info_files_;
};

}  // namespace bookstore
