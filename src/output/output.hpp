#pragma once
// Output: the page on display to the printer (Print Screen) or to "NOTE.TXT" (Disk Screen
// Save), a whole book to the printer (Print) or to a text file (Book Dump), and the translation
// of a book program READ*.EXE into a book file DATA.xxx.
//
// The whole-book work runs inside one handler under a forms::LongOperation (menus inert) and
// lets the queued events run once per page, so the "Esc - Stop" button of a Print can ask it to
// stop at the next page; a translation, which nothing stops, lets them run now and then.
// Files the output makes (dumps, translations) go through an atomic replace: a failure on the
// way leaves any earlier file of that name as it was, and the user is told what failed.
#include <optional>
#include <string>
#include <string_view>

#include "os/failure.hpp"
#include "os/printer.hpp"

namespace core {
struct Core;
}

namespace output {

// The text file a Book Dump writes: DATA.ABC gives ABC.TXT, READLAW1.EXE gives READLAW1.TXT.
std::string dump_file_name(std::string_view book_file);
// The book file a translation writes: "DATA." and the 5th to 7th characters of the source's
// name (READLAW1.EXE gives DATA.LAW; READ1.EXE gives DATA.1.E, which is no file name).
std::string translation_name(std::string_view source_file);
// The answer to "Enter Left Offset" as a left offset: its leading number rounded to the
// nearest integer (a half to the even neighbour), 0 for a text that does not begin with a
// number, and kept within 0 to 60.
int left_offset_from_answer(std::string_view answer);
// caption = prefix, a blank and n as number text (" 12"): the progress shown at every page,
// made without the general number formatting.
void set_counter_caption(std::string& caption, std::string_view prefix, std::int64_t n);

class Output {
 public:
  explicit Output(core::Core& core);

  // The 24-line copy of the page on display to the printer, with the printer error dialog.
  // The result bar of the search calls it at a hit (having set print_heading there).
  void print_screen();
  // The 19-line block of the page on display appended to "NOTE.TXT" (the result bar too).
  void save_screen();
  // The 18 lines of the page buffer to the printer, each after print_left_offset blanks.
  void print_page_lines();

  // The commands of the menus and quick keys.
  void print_screen_command();
  void save_screen_command();
  void print_command();
  void book_dump_command();
  void translate_command();

  // Every page of the open book to the printer (print_to_printer) or into the text file
  // `output_file`, replaced as a whole when complete (also after a stop). Ends at once on any
  // failure; gives that failure, or nothing when the book was written or the output stopped.
  std::optional<os::Failure> write_book(const std::string& output_file);
  // Translates the book program `source` into its book file; gives whether it was written. On
  // failure (a name that makes no file name, a damaged program, a full disk) the user is told
  // why, and any earlier file of that name stays as it was.
  bool translate_book(const std::string& source);

 private:
  // Prints one line; on a device fault asks "Printer Error" (Abort, Retry, Ignore), and Retry
  // prints the line again. False when the user ended the operation.
  bool print_with_dialog(std::string_view line);
  // Ends the printer job; false when that failed with a device fault.
  bool end_job_quietly();
  // The 24 lines of the screen copy; false when the user ended the operation.
  bool print_screen_lines();
  // The key handler of the translation file list File1.
  void file_list_key_down(int& code);
  void close_file_list();
  // A message box (OK, no title) telling that `name` was not written and why.
  void tell_not_written(const std::string& name, const os::Failure& failure, bool earlier_kept);
  // Back to reading after a whole-book output: the book the list has selected at its first
  // page, as the book list's Enter opens it.
  void reopen_current_book();

  core::Core& core_;
  os::Printer printer_;
  bool translating_ = false;  // the program list takes no key while a translation runs
  std::string progress_;      // the progress label's text, made afresh at every page
};

}  // namespace output
