#pragma once
// The text search: Find / HyperSearch with its dialog, the engine that scans the open book (or
// every book) page by page and stops at each page holding the text, the result bar and the
// stop window, the return points and the Return command, and Word Line Count, which drives the
// same engine in counting mode.
#include <cstdint>
#include <string>

#include "search/return_points.hpp"
#include "search/search_windows.hpp"

namespace app {
class App;
}

namespace search {

class Search {
 public:
  explicit Search(app::App& app);

  // Find / HyperSearch: the dialog, then the search with its settings.
  void find_command();
  // Searches the open book or all books with the dialog's present settings and moves the
  // reader afterwards: to the page where a stop left it, else back to where it began.
  void run_search();
  // Scans the open book (counting only when count_mode is set).
  void search_book();
  void word_line_count();

  void push_return_point() { return_points.push_return_point(); }
  void return_to_point() { return_points.return_to_point(); }
  // The Return command: the return list, then back to the chosen return point.
  void return_command() { return_points.return_command(); }
  // Empties the return list and blanks every return point.
  void clear_return_points() { return_points.clear(); }
  // A stop request that came from the page list: the stop window goes at once.
  void hide_stop_window();

  Form9 form9;  // the dialog: only hidden, so its text and options stay
  Form1 form1;  // the result bar
  Form3 form3;  // the stop window
  ReturnPoints return_points;

 private:
  struct Scan;
  void wire_dialog();
  void wire_result_bar();
  void wire_stop_window();
  // Enter and Esc in the dialog's text.
  void dialog_key_press(int& ch);
  // The dialog, modally; the text of Text1 afterwards.
  std::string show_dialog();
  // The return label: "S─►│" + the text as typed + "│".
  void show_return_label(const std::string& typed);
  // The page's stop, at record p of chapter c: the search ends there.
  void take_stop_path(Scan& scan, std::int64_t p);
  void show_results_message(const Scan& scan, const std::string& message);
  // What every path of search_book ends with.
  void end_search();
  void fill_location(const Scan& scan, std::int64_t p);

  // The result bar's actions.
  void mark_hit();
  void print_hit();
  void save_hit();
  void quit_at_hit();
  void result_bar_key(int& code);
  void stop_request();

  app::App& app_;
};

}  // namespace search
