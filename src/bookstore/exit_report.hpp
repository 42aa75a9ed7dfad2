#pragma once
// The reader's single way out: the exit report. It ends the program by throwing ExitProgram,
// which main() catches after the screen is given back to the terminal; main then prints the
// report on the plain terminal and exits with the status.
#include <string>
#include <utility>

#include "os/failure.hpp"

namespace app {
class App;
}

namespace bookstore {

struct ExitProgram {
  int status = 0;      // 0 after a normal exit, 1 after a failure
  std::string report;  // code page 850 lines, each ended by a line feed
};

// The program locations the failure traps stand at ("ErLine" in the report).
namespace location {
inline constexpr int start_up = 1;
inline constexpr int check_disk_access = 2;
inline constexpr int scan_books = 3;
inline constexpr int open_book = 4;
inline constexpr int open_chapter = 5;
inline constexpr int show_page = 6;
inline constexpr int page_list_keys = 7;
inline constexpr int book_list_keys = 8;
inline constexpr int footnotes = 9;
inline constexpr int menu_command = 10;
inline constexpr int event_loop = 11;
}  // namespace location

// Runs f; a failure that leaves it carries `where` as its program location unless an inner
// trap gave it one already.
template <class F>
decltype(auto) trapped(int where, F&& f) {
  try {
    return std::forward<F>(f)();
  } catch (os::Failure& failure) {
    if (failure.location() == 0) failure.set_location(where);
    throw;
  }
}

class ExitReport {
 public:
  explicit ExitReport(app::App& app);

  // Ends the program normally.
  [[noreturn]] void exit_report();
  // Ends the program after a failure: the report, and the failure's lines in "READER.ERR"
  // (not for 70 access denied and 75 path/file access).
  [[noreturn]] void exit_report(const os::Failure& failure);

  // The report's lines (for a failure number of 0, the normal report).
  std::string report_text(const os::Failure* failure) const;
  // The lines written to "READER.ERR" for a failure.
  std::string error_log_lines(const os::Failure& failure) const;

 private:
  std::string report_head(const os::Failure* failure) const;
  app::App& app_;
};

}  // namespace bookstore
