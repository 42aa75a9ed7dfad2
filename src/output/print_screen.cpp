// Print Screen and the Print command: the screen copy, the page lines with the left offset, and
// the printer error dialog.
#include <string>

#include "core/core.hpp"
#include "core/state.hpp"
#include "forms/ui.hpp"
#include "os/clock.hpp"
#include "output/output.hpp"
#include "reader/reader_window.hpp"
#include "records/book_records.hpp"
#include "text/strings.hpp"

namespace output {
namespace {

const std::string kDashes(60, '-');

// Line k of the page buffer after print_left_offset blanks: only the page lines are indented.
std::string offset_line(const core::State& state, int k) {
  std::string line(static_cast<std::size_t>(state.output.print_left_offset), ' ');
  line += records::ConstPageRecord(state.buffers.page).line(k);
  return line;
}

}  // namespace

bool Output::print_with_dialog(std::string_view line) {
  for (;;) {
    try {
      printer_.print_line(line);
      return true;
    } catch (const os::Failure& failure) {
      if (failure.number() != os::Printer::kDeviceFault) throw;
    }
    // The printer starts afresh at the next line, so Retry goes on with the one that failed.
    if (core_.ui.message_box("Printer Error", forms::box::abort_retry_ignore) != forms::box::retry)
      return false;
  }
}

bool Output::end_job_quietly() {
  try {
    printer_.end_job();
    return true;
  } catch (const os::Failure& failure) {
    if (failure.number() != os::Printer::kDeviceFault) throw;
  }
  return false;
}

void Output::print_page_lines() {
  for (int k = 1; k <= records::lines_per_page; ++k) printer_.print_line(offset_line(core_.state, k));
}

bool Output::print_screen_lines() {
  const reader::ReaderWindow& window = core_.window;
  os::DateTime now = core_.clock.now();
  const std::string head[] = {core_.state.output.print_heading, now.date + " " + now.time,
                              "Chapter -> " + window.selected_chapter_label(),
                              "Page ----> " + window.selected_page_label(), kDashes};
  for (const std::string& line : head)
    if (!print_with_dialog(line)) return false;
  for (int k = 1; k <= records::lines_per_page; ++k)
    if (!print_with_dialog(offset_line(core_.state, k))) return false;
  return print_with_dialog(kDashes);
}

void Output::print_screen() {
  // A job that fails only at its end (a print command that exits with an error) is asked
  // about as a line is: Retry prints the copy again.
  while (print_screen_lines() && !end_job_quietly()) {
    if (core_.ui.message_box("Printer Error", forms::box::abort_retry_ignore) != forms::box::retry)
      return;
  }
}

void Output::print_screen_command() {
  reader::ReaderWindow& window = core_.window;
  window.show_progress("..Printing...");
  core_.ui.refresh();
  core_.state.output.print_heading =
      window.selected_book_title() + " - " +
      text::trim(records::ConstChapterRecord(core_.state.buffers.directory).chapter_title());
  print_screen();
  window.clear_progress();
}

void Output::print_command() {
  reader::ReaderWindow& window = core_.window;
  core::OutputState& output = core_.state.output;
  if (!print_with_dialog("")) return;
  std::string answer = core_.ui.input_box("Enter Left Offset", "Lprint", "10");
  if (answer.empty()) {
    end_job_quietly();
    return;
  }
  output.print_left_offset = left_offset_from_answer(answer);
  window.set_chapter_select_mode(true);
  window.show_stop_button();
  output.print_to_printer = true;
  book_dump_command();
  // Inside the book's output a printer fault ends it quietly; so does one at the job's end.
  end_job_quietly();
  output.print_to_printer = false;
  window.hide_stop_button();
  window.set_chapter_select_mode(false);
  // The stop button has lost the focus to the page list, which asks for a stop once more when
  // its event runs: that event runs here, so no stop request outlives the Print.
  {
    forms::LongOperation menus_inert(core_.ui);
    core_.ui.do_events();
  }
  output.stop_requested = false;
}

}  // namespace output
