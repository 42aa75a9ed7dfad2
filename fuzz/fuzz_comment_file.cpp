// Comment files made of the fuzzer's bytes: the comment page shown in place of the book page
// and back (C, the "&Cmnts" menu, a click on a comment-flag line), the indicator bar of "/C" on
// every page shown, the footnote pane around a comment, the line marker on a comment page, and
// the exit report, which tells the data version of the page buffer that a comment page filled.
//
// The book, DATA.ABC, has two chapters of three pages; its first page holds a comment flag. Its
// comment file ABC.CMT holds a blank record for each record in front of the first page and then
// the bytes: the input's first 1200 bytes are the first page's comment record, and so on.
//
// Byte 0 (the first byte of the first page's comment record) steers the run: bit 0 "/C", bit 1
// the same bytes as the alternate ABC.CM3, bit 2 no main file ABC.CMT, bit 3 the bytes as the
// whole file (no blank records in front), bit 4 a footnote file and the footnote pane open
// before the comment, bit 5 "/M".
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.hpp"
#include "forms/script/script_backend.hpp"
#include "forms/ui.hpp"
#include "fuzz_support.hpp"
#include "records/book_records.hpp"
#include "records/book_writer.hpp"

using namespace fuzz_support;

namespace {

// DATA.ABC: two chapters of three pages, the first page's second line flagged for a comment.
// Gives the page base.
std::int32_t write_commented_book(const fs::path& dir) {
  records::BookIdentity identity;
  identity.file_name = "DATA.ABC";
  identity.title_line = "ZEB(c) Fuzz 1226";
  identity.book_title = "Commented Book";
  records::BookWriter writer(dir / identity.file_name, identity, 2);
  for (int c = 1; c <= 2; ++c) {
    writer.begin_chapter("Chapter " + std::to_string(c));
    for (int p = 1; p <= 3; ++p)
      writer.add_page(records::make_page(std::vector<std::string>{
          "Chapter " + std::to_string(c) + " page " + std::to_string(p),
          c == 1 && p == 1 ? "a line with a comment\x01 flag" : "plain text"}));
  }
  writer.finish();
  return writer.layout().page_base;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  limit_file_size(false);
  const fs::path& dir = fresh_book_directory("reader-fuzz-comment-");
  const std::int32_t page_base = write_commented_book(dir);
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  unsigned options = size > 0 ? data[0] : 0;
  std::string file;
  if ((options & 0x08) == 0) {
    records::PageBuffer blank = records::blank_page();
    for (std::int32_t r = 1; r <= page_base; ++r)
      file.append(reinterpret_cast<const char*>(blank.data()), blank.size());
  }
  file.append(bytes);
  if ((options & 0x04) == 0) write_file(dir / "ABC.CMT", file);
  if (options & 0x02) write_file(dir / "ABC.CM3", file);
  if (options & 0x10) records::write_footnote_file(dir / "ABC.FOT", 6);
  limit_file_size(true);

  forms::script::ScriptBackend script;
  core::Options app_options;
  app_options.book_directory = dir;
  app_options.comment_switch = options & 0x01;
  app_options.mono = options & 0x20;
  forms::Ui ui(script);
  app::App reader(ui, app_options);

  if (options & 0x10) script.key("X");
  // The first page's comment, the line marker on it, back; the next pages with the indicator.
  script.keys({"C", "Space", "Space", "T", "K", "C", "Down", "C", "Down", "C", "C"});
  // The alternate from the menu (its item follows item C), and back to the main file.
  script.keys({"Alt+C", "Down", "Enter", "C", "Alt+C", "Enter", "C"});
  // The second chapter's last page, the comment there and the book page again.
  script.keys({"Left", "Down", "Enter", "End", "C", "C", "Up", "C"});
  // Word pick on the flagged line of the first page toggles its comment.
  script.keys({"Left", "Home", "Enter", "Home"});
  script.click(17 + 2, 5).press(17 + 2, 5).release(17 + 2, 5);
  script.key("Esc");
  // The exit report with a comment page in the page buffer.
  script.keys({"C", "Q", "Enter"});
  run_reader(reader);
  return 0;
}
