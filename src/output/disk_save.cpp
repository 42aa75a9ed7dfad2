// Disk Screen Save: the page on display appended to "NOTE.TXT".
#include <string>

#include "app/app.hpp"
#include "os/files.hpp"
#include "output/output.hpp"
#include "records/book_records.hpp"

namespace output {

void Output::save_screen() {
  reader::Form2& f = app_.form2();
  std::string block = "** Chapter-> " + f.List3->text() + "   Page->" + f.List1->text() + "\r\n";
  records::ConstPageRecord page(app_.page_buffer);
  for (int k = 1; k <= records::lines_per_page; ++k) {
    block += page.line(k);
    block += "\r\n";
  }
  // The block goes out in one append, and a failed one is taken back: the file never ends in
  // a part of a page. The reader goes on after telling why.
  try {
    os::append_whole(app_.directory.resolve_for_writing("NOTE.TXT"), block);
  } catch (const os::Failure& failure) {
    app_.ui.message_box("The page was not saved in NOTE.TXT: " + failure.message());
  }
}

void Output::save_screen_command() {
  reader::Form2& f = app_.form2();
  f.Label26->caption = "...Writing...";
  f.Label26->visible = true;
  app_.ui.refresh();
  save_screen();
  f.Label26->caption.clear();
  f.Label26->visible = false;
}

}  // namespace output
