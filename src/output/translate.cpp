// Translate: a book program READ*.EXE, chosen in the file list File1, becomes the ordinary book
// file DATA.xxx with the same chapters and pages.
#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

#include "app/app.hpp"
#include "forms/keys.hpp"
#include "os/names.hpp"
#include "output/output.hpp"
#include "records/book_records.hpp"
#include "records/book_writer.hpp"
#include "records/chapter_walk.hpp"
#include "records/page_scanner.hpp"
#include "text/strings.hpp"

namespace output {
namespace {

// From this offset on, a chapter record of a translated book is blank: the fields there mean
// something only in a trailer.
constexpr std::size_t kBlankFrom = records::TrailerRecord::reserved_text_offset;

// Nothing can stop a translation; the queued events (a redraw of the progress, a signal) run
// after this many pages.
constexpr std::int64_t kPagesBetweenEvents = 64;

// A source whose trailer or chapter records point outside it is refused before anything is
// read there.
os::Failure damaged(const std::string& source) {
  return os::Failure(62, source + " is damaged: its records point outside the file", "", 0);
}

}  // namespace

void Output::translate_command() {
  reader::Form2& f = app_.form2();
  if (app_.ui.message_box("This will translate\rany READ???.EXE file\rinto a DATA.??? file",
                          forms::box::ok_cancel) != forms::box::ok)
    return;
  f.File1->refresh();
  if (f.File1->count() == 0) return;
  f.File1->visible = true;
  f.File1->set_list_index(0);
  app_.ui.set_focus(*f.File1);
}

void Output::close_file_list() {
  reader::Form2& f = app_.form2();
  f.File1->visible = false;
  app_.ui.set_focus(*f.List1);
  app_.books.reload_books();
}

void Output::file_list_key_down(int& code) {
  reader::Form2& f = app_.form2();
  if (translating_) {
    code = forms::key::none;
    return;
  }
  if (code == forms::key::escape) {
    code = forms::key::none;
    close_file_list();
    return;
  }
  if (code != forms::key::enter) return;
  code = forms::key::none;
  std::string source = f.File1->file_name();
  // The reader's own program is never translated.
  if (text::ascii_upper(source) == "READER.EXE") {
    close_file_list();
    return;
  }
  app_.result_code = 0;
  translate_book(source);
  if (app_.result_code == app::flag_true) {
    app_.result_code = 0;
    app_.ui.set_focus(*f.File1);
    return;
  }
  app_.books.reload_books();
}

void Output::translate_book(const std::string& source) {
  reader::Form2& f = app_.form2();
  const std::string output_name = translation_name(source);
  f.Label26->visible = true;
  bool earlier = false;
  struct Running {
    bool& flag;
    explicit Running(bool& f) : flag(f) { flag = true; }
    ~Running() { flag = false; }
  } running(translating_);
  try {
    forms::LongOperation long_operation(app_.ui);
    if (!os::is_dos_name(output_name)) throw os::Failure(64);
    earlier = app_.directory.file_exists(output_name);
    const std::filesystem::path source_path = app_.directory.resolve_inside(source);
    records::BookFile book(source_path);
    if (book.length() < records::directory_record_size) throw damaged(source);
    book.read_trailer(app_.directory_buffer);
    const records::DirectoryBuffer source_trailer = app_.directory_buffer;
    records::ConstTrailerRecord trailer(source_trailer);
    const std::int64_t chapter_base = trailer.chapter_base();
    const std::int32_t chapter_count = trailer.chapter_count();
    // The chapter records lie between the file's start and its trailer.
    if (chapter_base < 0 || chapter_count < 0 || trailer.page_base() < 0 ||
        trailer.total_pages() < 0 || chapter_base + chapter_count >= book.trailer_number())
      throw damaged(source);

    records::BookIdentity identity;
    identity.file_name = output_name;
    identity.title_line = trailer.title_line_raw();
    identity.book_title = trailer.book_title_raw();
    identity.chapter_codes = trailer.chapter_codes_raw();
    identity.reserved_text = trailer.reserved_text();
    // The writer enlarges the directory area where the chapter records would run into the
    // first pages.
    records::BookWriter writer(app_.directory.resolve_for_writing(output_name), identity,
                               chapter_count);
    records::PageScanner pages(source_path);
    const std::int64_t pages_in_file = pages.records_in_file();
    std::int64_t copied = 0;
    // Every chapter the trailer counts (the test above keeps their records inside the file),
    // each record in the directory buffer.
    records::ChapterWalk chapters(book, chapter_base, chapter_count, app_.directory_buffer);
    while (chapters.next()) {
      const records::ConstChapterRecord chapter = chapters.chapter();
      const std::int64_t first_page_before = chapter.first_page_before();
      const std::int64_t last_page = chapter.last_page();
      if (first_page_before < 0 || last_page < first_page_before || last_page > pages_in_file)
        throw damaged(source);
      // The record keeps its title and the 12 characters at offset 12; the writer sets the
      // page numbers.
      records::DirectoryBuffer record = app_.directory_buffer;
      std::fill(record.begin() + kBlankFrom, record.end(), static_cast<unsigned char>(' '));
      writer.begin_chapter(record);
      pages.start(first_page_before + 1, last_page);
      std::int64_t k = 0;
      while (pages.next()) {
        ++k;
        std::memcpy(app_.page_buffer.data(), pages.page().data(), app_.page_buffer.size());
        writer.add_page(app_.page_buffer);
        set_counter_caption(f.Label26->caption,
                            records::ConstPageRecord(app_.page_buffer).page_tag(), k);
        if (++copied % kPagesBetweenEvents == 0) app_.ui.do_events();
      }
    }
    writer.finish();
  } catch (const std::exception& e) {
    app_.result_code = app::flag_true;
    f.Label26->visible = false;
    const auto* failure = dynamic_cast<const os::Failure*>(&e);
    tell_not_written(output_name, failure ? *failure : os::Failure(51, e.what(), "", 0), earlier);
    return;
  }
  f.File1->visible = false;
  f.Label26->visible = false;
}

}  // namespace output
