// Print Screen and the Print command: the screen copy, the page lines with the left offset, and
// the printer error dialog.
#include <string>

#include "app/app.hpp"
#include "output/output.hpp"
#include "records/book_records.hpp"
#include "text/strings.hpp"

namespace output {
namespace {

const std::string kDashes(60, '-');

// Line k of the page buffer after print_left_offset blanks: only the page lines are indented.
std::string offset_line(const app::App& app, int k) {
  std::string line(static_cast<std::size_t>(app.print_left_offset), ' ');
  line += records::ConstPageRecord(app.page_buffer).line(k);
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
    if (app_.ui.message_box("Printer Error", forms::box::abort_retry_ignore) != forms::box::retry)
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
  for (int k = 1; k <= records::lines_per_page; ++k) printer_.print_line(offset_line(app_, k));
}

bool Output::print_screen_lines() {
  reader::Form2& f = app_.form2();
  os::DateTime now = app_.clock.now();
  const std::string head[] = {app_.print_heading, now.date + " " + now.time,
                              "Chapter -> " + f.List3->text(), "Page ----> " + f.List1->text(),
                              kDashes};
  for (const std::string& line : head)
    if (!print_with_dialog(line)) return false;
  for (int k = 1; k <= records::lines_per_page; ++k)
    if (!print_with_dialog(offset_line(app_, k))) return false;
  return print_with_dialog(kDashes);
}

void Output::print_screen() {
  // A job that fails only at its end (a print command that exits with an error) is asked
  // about as a line is: Retry prints the copy again.
  while (print_screen_lines() && !end_job_quietly()) {
    if (app_.ui.message_box("Printer Error", forms::box::abort_retry_ignore) != forms::box::retry)
      return;
  }
}

void Output::print_screen_command() {
  reader::Form2& f = app_.form2();
  f.Label26->caption = "..Printing...";
  f.Label26->visible = true;
  app_.ui.refresh();
  app_.print_heading =
      f.List2->text() + " - " +
      text::trim(records::ConstChapterRecord(app_.directory_buffer).chapter_title());
  print_screen();
  f.Label26->caption.clear();
  f.Label26->visible = false;
}

void Output::print_command() {
  reader::Form2& f = app_.form2();
  if (!print_with_dialog("")) return;
  std::string answer = app_.ui.input_box("Enter Left Offset", "Lprint", "10");
  if (answer.empty()) {
    end_job_quietly();
    return;
  }
  app_.print_left_offset = left_offset_from_answer(answer);
  app_.reader.set_chapter_select_mode(true);
  f.Command1->visible = true;
  app_.ui.set_focus(*f.Command1);
  app_.print_to_printer = true;
  book_dump_command();
  // Inside the book's output a printer fault ends it quietly; so does one at the job's end.
  end_job_quietly();
  app_.print_to_printer = false;
  f.Command1->visible = false;
  app_.reader.set_chapter_select_mode(false);
  // The stop button has lost the focus to the page list, which asks for a stop once more when
  // its event runs: that event runs here, so no stop request outlives the Print.
  {
    forms::LongOperation menus_inert(app_.ui);
    app_.ui.do_events();
  }
  app_.stop_requested = 0;
}

}  // namespace output
