// Disk Screen Save: the page on display appended to "NOTE.TXT".
#include <string>

#include "core/core.hpp"
#include "core/state.hpp"
#include "forms/ui.hpp"
#include "os/directory.hpp"
#include "os/files.hpp"
#include "output/output.hpp"
#include "reader/reader_window.hpp"
#include "records/book_records.hpp"

namespace output {

void Output::save_screen() {
  const reader::ReaderWindow& window = core_.window;
  std::string block = "** Chapter-> " + window.selected_chapter_label() + "   Page->" +
                      window.selected_page_label() + "\r\n";
  records::ConstPageRecord page(core_.state.buffers.page);
  for (int k = 1; k <= records::lines_per_page; ++k) {
    block += page.line(k);
    block += "\r\n";
  }
  // The block goes out in one append, and a failed one is taken back: the file never ends in
  // a part of a page. The reader goes on after telling why.
  try {
    os::append_whole(core_.directory.resolve_for_writing("NOTE.TXT"), block);
  } catch (const os::Failure& failure) {
    core_.ui.message_box("The page was not saved in NOTE.TXT: " + failure.message());
  }
}

void Output::save_screen_command() {
  reader::ReaderWindow& window = core_.window;
  window.show_progress("...Writing...");
  core_.ui.refresh();
  save_screen();
  window.clear_progress();
}

}  // namespace output
