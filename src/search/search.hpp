#pragma once
// The text search on the screen: Find / HyperSearch with its dialog, the search of the open
// book (or every book) that stops at each page holding the text, the result bar and the stop
// window, and Word Line Count, which runs the same scan and counts. The scan itself is the
// book scan (book_scan.hpp); what a hit does on the screen is the sinks' business here.
#include <cstdint>
#include <string>
#include <vector>

#include "scan/parallel_scan.hpp"

#include "search/search_windows.hpp"

namespace annotations {
class Marks;
}
namespace core {
struct Core;
}
namespace output {
class Output;
}

namespace search {

class ScreenSink;

class Search {
 public:
  Search(core::Core& core, annotations::Marks& marks, output::Output& output);

  // Find / HyperSearch: the dialog, then the search with its settings.
  void find_command();
  // Searches for `typed` in the open book or all books with the dialog's present settings and
  // moves the reader afterwards: to the page where a stop left it, else back to where it began.
  void run_search(const std::string& typed);
  // HyperSearch of a word of the page: the dialog takes the word, then the search runs.
  void search_for(const std::string& word);
  // Word Line Count: the dialog, then the lines holding the text counted in the open book.
  void word_line_count();

  // A stop request that came from the page list: the stop window goes at once.
  void hide_stop_window();

  Form9 form9;  // the dialog: only hidden, so its text and options stay
  Form1 form1;  // the result bar
  Form3 form3;  // the stop window

 private:
  enum class Mode { find, count };
  void wire_dialog();
  void wire_result_bar();
  void wire_stop_window();
  // Enter and Esc in the dialog's text.
  void dialog_key_press(int& ch);
  // The dialog, modally; the text of Text1 afterwards.
  std::string show_dialog();
  // The return label: "S─►│" + the text as typed + "│".
  void show_return_label(const std::string& typed);
  // Scans the open book for `typed`: stopping at each hit with the result bar, or counting.
  // `ahead`, when given, is an All Books scan that reads the books ahead, book `index` being the
  // open one.
  void search_book(const std::string& typed, Mode mode, scan::ParallelScan* ahead = nullptr,
                   std::size_t index = 0);
  // The books from `first` on, as an All Books search scans them (each book's chapters as its
  // trailer gives them, read when the scan is laid out); nothing when a name cannot stand for a
  // file of the directory (each book is then scanned when it is opened).
  std::vector<scan::ScanTarget> all_books_targets(int first, int first_chapter);
  // The search for `typed` stopped at page record p: it ends there.
  void take_stop_path(ScreenSink& sink, std::int64_t p, Mode mode, const std::string& typed);
  void show_results_message(const std::string& typed, std::int64_t total,
                            const std::string& message);
  // What every path of search_book ends with.
  void end_search();

  // The result bar's actions.
  void mark_hit();
  void print_hit();
  void save_hit();
  void quit_at_hit();
  void result_bar_key(int& code);
  void stop_request();

  core::Core& core_;
  annotations::Marks& marks_;
  output::Output& output_;
};

}  // namespace search
