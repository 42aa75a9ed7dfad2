// Book Dump and the whole-book output write_book, which Print drives for the printer.
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/core.hpp"
#include "core/state.hpp"
#include "forms/ui.hpp"
#include "os/directory.hpp"
#include "os/names.hpp"
#include "os/replace_file.hpp"
#include "output/output.hpp"
#include "reader/reader_window.hpp"
#include "records/book_records.hpp"
#include "records/chapter_walk.hpp"
#include "records/page_scanner.hpp"

namespace output {
namespace {

// A page as text: 18 lines of 60 characters, each ended by CR LF.
constexpr std::size_t kLineText = records::line_width + 2;
constexpr std::size_t kPageText = records::lines_per_page * kLineText;
// The text file is written in pieces of this many pages, a little over a megabyte, which the
// file writes straight out without copying them into its own buffer.
constexpr std::size_t kPiecePages = 1024;

}  // namespace

std::optional<os::Failure> Output::write_book(const std::string& output_file) {
  reader::ReaderWindow& window = core_.window;
  core::State& state = core_.state;
  records::PageBuffer& page_buffer = state.buffers.page;
  // Menus are inert meanwhile: nothing can switch books or start another output.
  forms::LongOperation long_operation(core_.ui);
  try {
    // The text file is a new file beside the old one until it is complete.
    std::optional<os::ReplaceFile> out;
    std::vector<char> piece;
    std::size_t used = 0;  // bytes of the piece filled
    std::int64_t counter = 0;
    if (!state.output.print_to_printer) {
      counter = 1;
      if (!os::is_dos_name(output_file)) throw os::Failure(64);
      out.emplace(core_.directory.resolve_for_writing(output_file));
      piece.resize(kPiecePages * kPageText);
    }
    auto put_in_place = [&] {
      out->write(piece.data(), used);
      out->commit();
    };
    const std::filesystem::path book_path =
        core_.directory.resolve_inside(state.book.current_book_file);
    records::BookFile book(book_path);
    records::DirectoryBuffer& directory_buffer = state.buffers.directory;
    book.read_trailer(directory_buffer);
    // The trailer, then each chapter record in turn, in the directory buffer.
    records::ChapterWalk chapters(book, records::ConstTrailerRecord(directory_buffer),
                                  directory_buffer, records::ChapterWalk::BeforeFile::failure);
    records::PageScanner pages(book_path);
    while (chapters.next()) {
      const records::ConstChapterRecord chapter = chapters.chapter();
      const std::string title(chapter.chapter_title_raw());
      const std::string tag(chapter.tag12());
      window.show_chapter_tag();
      state.output.stop_requested = false;
      // A damaged chapter's numbers are bounded by the pages the file holds.
      const records::PageRange range = chapters.pages_in_file();
      pages.start(range.first, range.last);
      while (pages.next()) {
        window.set_title_line(title);
        window.set_chapter_tag(tag);
        set_counter_caption(progress_, "Page-\x10", counter);
        window.set_progress_text(progress_);
        ++counter;
        std::memcpy(page_buffer.data(), pages.page().data(), page_buffer.size());
        core_.ui.do_events();
        if (state.output.stop_requested) {
          if (out) put_in_place();
          return std::nullopt;
        }
        if (!out) {
          print_page_lines();
          continue;
        }
        char* at = piece.data() + used;
        for (int k = 1; k <= records::lines_per_page; ++k, at += kLineText) {
          std::memcpy(at, page_buffer.data() + records::PageRecord::line_offset(k),
                      records::line_width);
          at[records::line_width] = '\r';
          at[records::line_width + 1] = '\n';
        }
        used += kPageText;
        if (used == piece.size()) {
          out->write(piece.data(), used);
          used = 0;
        }
      }
    }
    if (out) put_in_place();
  } catch (const os::Failure& failure) {
    // The output ends at once; an unfinished text file is never put in place.
    return failure;
  }
  return std::nullopt;
}

void Output::book_dump_command() {
  reader::ReaderWindow& window = core_.window;
  core::State& state = core_.state;
  if (state.book.current_book_file.empty()) {
    state.output.print_to_printer = false;
    return;
  }
  std::string name;
  bool earlier = false;
  if (!state.output.print_to_printer) {
    name = dump_file_name(state.book.current_book_file);
    if (core_.ui.message_box("Will write entire book\rto " + name, forms::box::ok_cancel) !=
        forms::box::ok)
      return;
    window.show_progress();
    earlier = core_.directory.file_exists(name);
  }
  std::optional<os::Failure> failure = write_book(name);
  // A printer that fails while the book is printed ends the output quietly; a text file that
  // could not be written is told.
  if (failure && !state.output.print_to_printer) tell_not_written(name, *failure, earlier);
  state.output.stop_requested = false;
  state.output.print_to_printer = false;
  window.clear_progress();
  reopen_current_book();
  window.hide_chapter_tag();
}

}  // namespace output
