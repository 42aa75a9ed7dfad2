#pragma once
// The standard printer, written line by line. The target is either a command line after a
// "|" (the lines are piped into it; it is started through /bin/sh -c at the first line of a
// job and finished by end_job) or the path of a file or device that each job appends to (a
// FIFO that nobody reads from is a device fault at once, not a wait).
// Lines are code page 850; they go out as UTF-8 ended by CR LF. Every failure is the device
// fault 25 on "LPT1:"; after one, the next print_line starts afresh, so the caller can retry
// the line that failed.
// The command runs in a process group of its own, away from the terminal. A stop request
// (os/signals.hpp) while the reader waits for it, to take a line or to finish, ends the
// command's processes and is thrown as os::Interrupted (os/commands.hpp).
#include <sys/types.h>

#include <string>
#include <string_view>

#include "os/commands.hpp"
#include "os/posix_file.hpp"

namespace os {

// The printer target for the value the program was given (READER_PRINTER, read by the caller):
// the value itself, "|lp" when it is null or empty.
std::string default_printer_target(const char* env_value);

class Printer {
 public:
  static constexpr const char* kDeviceName = "LPT1:";
  static constexpr int kDeviceFault = 25;

  // `target` as described above; see default_printer_target.
  explicit Printer(std::string target);
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;
  ~Printer();  // ends a job still open; a failure at this point is lost

  void print_line(std::string_view cp850_line);

  // Ends the job: closes the file, or closes the pipe and waits for the command, whose
  // non-zero exit status is a failure. Nothing happens when no job is open.
  void end_job();

  const std::string& target() const { return target_; }
  // What the printer command wrote to its standard output and error in the last job (kept
  // away from the screen), at most a few kilobytes.
  const std::string& last_output() const { return last_output_; }

 private:
  bool is_command() const { return !target_.empty() && target_.front() == '|'; }
  void start_job();
  int finish_job();  // tears the job down; the command's exit status (0 for a file)
  [[noreturn]] void fail();
  void write_to_command(const std::string& data);

  std::string target_;
  FileDescriptor out_;       // the pipe into the command, or the file
  FileDescriptor messages_;  // the command's standard output and error
  detail::Child child_;
  std::string last_output_;
};

}  // namespace os
