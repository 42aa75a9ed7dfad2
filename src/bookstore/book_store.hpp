#pragma once
// Start-up and book discovery: the start-up order, the disk-access test, finding the valid
// books (and logging those of another data version in "DAT.ERR"), opening a book, the menus of
// extra programs and information files, running external programs, and the exit prompt.
#include <string>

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
  void build_extra_programs_menu();
  void build_info_files_menu();
  void build_comment_menu();
  // Hides the forms, clears the screen, optionally prints the command line, runs the command
  // (its first word is a program in the book directory, the rest its arguments) and shows the
  // forms again.
  void run_external_program(const std::string& command, bool echo);
  void confirm_exit();

  // What the timer does at a start without books: the install dialog; without a result the
  // program ends through the exit report.
  void start_without_books();

 private:
  void append_dat_err_line(const std::string& name, float found);
  app::App& app_;
};

}  // namespace bookstore
