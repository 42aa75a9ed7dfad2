#pragma once
// The reader's single way out: the exit report. It ends the program by throwing ExitProgram,
// which main() catches after the screen is given back to the terminal; main then prints the
// report on the plain terminal and exits with the status. The exit prompt asks first.
#include <string>
#include <utility>

#include "os/failure.hpp"

namespace core {

struct Core;

// The four free-memory figures of a report, in bytes, as this platform can tell them. They are
// measured once for each report, so its "Code" lines and its memory lines show the same values.
struct MemoryFigures {
  double strings = 0;     // "0T": memory the system can still give the process (MemAvailable)
  double far_memory = 0;  // "1F": memory not in use at all (MemFree)
  double stack = 0;       // "2S": the stack limit less what the stack of this process uses now
  double data_area = 0;   // "4D": free bytes inside the heap arena the process already holds
};

struct ExitProgram {
  int status = 0;      // 0 after a normal exit, 1 after a failure
  std::string report;  // code page 850 lines, each ended by a line feed
};

class ExitReport {
 public:
  explicit ExitReport(Core& core);

  // "     Exit Program" with OK and Cancel; OK ends the program normally (Q and Esc in the
  // lists, "&Quit / Exit").
  void confirm_exit();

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
  std::string report_head(const os::Failure* failure, const MemoryFigures& memory) const;
  std::string error_log_lines(const os::Failure& failure, const MemoryFigures& memory) const;
  Core& core_;
};

}  // namespace core
