#pragma once
// The state the reader's parts share, in small groups under the names the reader's documents
// give it: the open book, what discovery found, the page's notes and marker, the one-shot
// navigation flags, the colours, the search and the output, and the record buffers every
// operation reads through. The App owns one State; each part is handed the State by the core.
// Nothing is process-wide, so a test builds a fresh State with each App.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "os/file_identity.hpp"
#include "records/book_records.hpp"
#include "records/footnote_record.hpp"
#include "records/location_record.hpp"

namespace core {

// Flags that files and numbered settings keep hold −1 for true and 0 for false.
inline constexpr int flag_true = -1;

// The open book.
struct OpenBook {
  std::string current_book_file;  // the book file's name as discovery listed it
  std::int32_t chapter_base = 0;
  std::int32_t page_base = 0;
  std::int32_t total_pages = 0;
  std::int32_t numbered_chapter_count = 0;
  std::string book_title_line;  // the trailer's title line, trimmed
  std::string chapter_codes;    // the trailer's chapter codes, trimmed
  // The page record on display minus page_base: the footnote record of the page.
  std::int64_t book_page_index = 0;
  std::string comment_file;   // the comment file in use (".CMT" or a set "CM1".."CM9")
  std::string footnote_file;  // ".FOT"
  // The book file as it was when opened: every page display compares it, so a book truncated
  // or replaced meanwhile is noticed and the books are read afresh.
  os::FileIdentity book_identity;
};

// What start-up and discovery found.
struct Discovery {
  std::vector<std::string> book_files;  // positions 1..max_books; [0] unused
  int max_books = 70;
  float expected_data_version = 2;
  std::string status_line;  // the status line's text while reading
  std::filesystem::path start_directory;
  bool hyperflag_edit = false;           // "/E": M stores hyperlink targets and hyperflags
  bool hyperlink_index_present = false;  // "index.hyp" was there at start-up
  std::string program_version = "Read V-8.3";
};

// The footnote and comment display of the page, and the line marker.
struct PageDisplay {
  int footnote_indicator = 0;  // flag_true: the footnote bar shows which pages have one
  int comment_indicator = 0;   // flag_true: the comment bar shows which pages have one
  bool footnote_pane_open = false;
  bool comment_shown = false;  // a comment page is on display instead of the book's page
  int line_marker = 0;         // the marked text line, 1..18; 0 none
};

// One-shot flags of the page and chapter lists: each is set by one operation for the next.
struct NavigationFlags {
  // The chapter list's next arrival of the focus does not enter chapter-select mode.
  bool suppress_chapter_mode = false;
  // A search or a jump left the reader on a page of its own: the chapter list's next arrival
  // of the focus does not enter chapter-select mode either.
  bool search_stopped = false;
  // The page list entry the next key release selects (after an upward chapter wrap).
  int pending_page_index = 0;
  // The page list's next arrival of the focus keeps the highlighted lines.
  bool keep_highlights = false;
};

// The colours of the reader window and of its highlights (0..15).
struct ColourSettings {
  int highlight_back_colour = 3;
  int highlight_fore_colour = 0;
  bool colour_display = true;
  int frame_fore_colour = 0;
  int frame_back_colour = 3;
  int text_fore_colour = 0;
  int text_back_colour = 7;
};

// The shared result and stop code, with its meanings named. Its values are those the reader's
// operations compare: 1 a stop request, a page record number after a stopped search (so any
// value above 0 ends a search over all books), −1 a search that ran to its end.
class ResultCode {
 public:
  static constexpr float none = 0;
  static constexpr float stop_request = 1;
  static constexpr float search_complete = -1;
  // Set when there is no book at start-up; nothing compares it.
  static constexpr float no_book = -1;
  // Set before an information file is shown; nothing compares it.
  static constexpr float information_file = 3;

  float value() const { return value_; }
  void clear() { value_ = none; }
  void set(float v) { value_ = v; }
  void request_stop() { value_ = stop_request; }
  bool stop_requested() const { return value_ == stop_request; }
  void set_stopped_at(std::int64_t page_record) { value_ = static_cast<float>(page_record); }
  void set_search_complete() { value_ = search_complete; }
  // A stop request or a stop at a page: the search over all books goes no further.
  bool search_ended_early() const { return value_ > 0; }

 private:
  float value_ = none;
};

// The search and the marks it makes.
struct SearchState {
  ResultCode result_code;
  bool search_running = false;
  bool auto_mark = false;
  int marks_set_count = 0;
  int mark_list_count = 0;  // the names the marker list holds
  // A hit is on display: a book mark set now takes the search's position, not the reader's.
  bool mark_from_search = false;
};

// The whole-book output and printing.
struct OutputState {
  // The whole-book output stops at the next page; the chart viewer uses it for its own
  // signals too.
  bool stop_requested = false;
  std::string print_heading;
  int print_left_offset = 0;
  bool print_to_printer = false;
};

// The record buffers the reader reads through, one of each size. The directory buffer holds
// the current chapter's record between operations and the page buffer the page on display;
// the location buffer is the one saved position every mark, link and search passes through, so
// the fields the reader never sets are written back as the buffer last held them.
struct RecordBuffers {
  records::DirectoryBuffer directory{};
  records::PageBuffer page{};
  records::LocationBuffer location{};
  records::FootnoteBuffer footnote{};
};

struct State {
  OpenBook book;
  Discovery discovery;
  PageDisplay page;
  NavigationFlags navigation;
  ColourSettings colours;
  SearchState search;
  OutputState output;
  RecordBuffers buffers;
};

}  // namespace core
