// Translate: a book program READ*.EXE, chosen in the file list File1, becomes the ordinary book
// file DATA.xxx with the same chapters and pages.
#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

#include "bookstore/book_store.hpp"
#include "core/core.hpp"
#include "core/state.hpp"
#include "forms/control.hpp"
#include "forms/keys.hpp"
#include "forms/ui.hpp"
#include "os/directory.hpp"
#include "os/names.hpp"
#include "output/output.hpp"
#include "reader/reader_window.hpp"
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
  forms::FileList& programs = core_.window.program_list();
  if (core_.ui.message_box("This will translate\rany READ???.EXE file\rinto a DATA.??? file",
                           forms::box::ok_cancel) != forms::box::ok)
    return;
  programs.refresh();
  if (programs.count() == 0) return;
  programs.visible = true;
  programs.set_list_index(0);
  core_.ui.set_focus(programs);
}

void Output::close_file_list() {
  core_.window.program_list().visible = false;
  core_.window.focus_page_list();
  core_.books.reload_books();
}

void Output::file_list_key_down(int& code) {
  forms::FileList& programs = core_.window.program_list();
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
  std::string source = programs.file_name();
  // The reader's own program is never translated.
  if (text::ascii_upper(source) == "READER.EXE") {
    close_file_list();
    return;
  }
  if (!translate_book(source)) {
    core_.ui.set_focus(programs);
    return;
  }
  core_.books.reload_books();
}

bool Output::translate_book(const std::string& source) {
  reader::ReaderWindow& window = core_.window;
  records::DirectoryBuffer& directory_buffer = core_.state.buffers.directory;
  records::PageBuffer& page_buffer = core_.state.buffers.page;
  const std::string output_name = translation_name(source);
  window.show_progress();
  bool earlier = false;
  struct Running {
    bool& flag;
    explicit Running(bool& f) : flag(f) { flag = true; }
    ~Running() { flag = false; }
  } running(translating_);
  try {
    forms::LongOperation long_operation(core_.ui);
    if (!os::is_dos_name(output_name)) throw os::Failure(64);
    earlier = core_.directory.file_exists(output_name);
    const std::filesystem::path source_path = core_.directory.resolve_inside(source);
    records::BookFile book(source_path);
    if (book.length() < records::directory_record_size) throw damaged(source);
    book.read_trailer(directory_buffer);
    const records::DirectoryBuffer source_trailer = directory_buffer;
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
    records::BookWriter writer(core_.directory.resolve_for_writing(output_name), identity,
                               chapter_count);
    records::PageScanner pages(source_path);
    const std::int64_t pages_in_file = pages.records_in_file();
    std::int64_t copied = 0;
    // Every chapter the trailer counts (the test above keeps their records inside the file),
    // each record in the directory buffer.
    records::ChapterWalk chapters(book, chapter_base, chapter_count, directory_buffer);
    while (chapters.next()) {
      const records::ConstChapterRecord chapter = chapters.chapter();
      const std::int64_t first_page_before = chapter.first_page_before();
      const std::int64_t last_page = chapter.last_page();
      if (first_page_before < 0 || last_page < first_page_before || last_page > pages_in_file)
        throw damaged(source);
      // The record keeps its title and the 12 characters at offset 12; the writer sets the
      // page numbers.
      records::DirectoryBuffer record = directory_buffer;
      std::fill(record.begin() + kBlankFrom, record.end(), static_cast<unsigned char>(' '));
      writer.begin_chapter(record);
      pages.start(first_page_before + 1, last_page);
      std::int64_t k = 0;
      while (pages.next()) {
        ++k;
        std::memcpy(page_buffer.data(), pages.page().data(), page_buffer.size());
        writer.add_page(page_buffer);
        set_counter_caption(progress_, records::ConstPageRecord(page_buffer).page_tag(), k);
        window.set_progress_text(progress_);
        if (++copied % kPagesBetweenEvents == 0) core_.ui.do_events();
      }
    }
    writer.finish();
  } catch (const std::exception& e) {
    window.hide_progress();
    const auto* failure = dynamic_cast<const os::Failure*>(&e);
    tell_not_written(output_name, failure ? *failure : os::Failure(51, e.what(), "", 0), earlier);
    return false;
  }
  window.program_list().visible = false;
  window.hide_progress();
  return true;
}

}  // namespace output
