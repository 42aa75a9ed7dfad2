#pragma once
// The App: the shared state of the whole program under the names the reader's documents give
// it, the record buffers every subsystem reads through, and one object per subsystem. Nothing
// is process-wide, so a test builds a fresh App per case.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "annotations/comments.hpp"
#include "annotations/footnotes.hpp"
#include "annotations/marks.hpp"
#include "annotations/prompt_line.hpp"
#include "annotations/region_editor.hpp"
#include "app/options.hpp"
#include "bookstore/book_list.hpp"
#include "bookstore/book_store.hpp"
#include "bookstore/exit_report.hpp"
#include "forms/ui.hpp"
#include "install/install.hpp"
#include "os/clock.hpp"
#include "os/directory.hpp"
#include "os/file_identity.hpp"
#include "output/output.hpp"
#include "reader/navigation.hpp"
#include "reader/reader_window.hpp"
#include "records/book_records.hpp"
#include "records/location_record.hpp"
#include "screens/chart_viewer.hpp"
#include "screens/colours.hpp"
#include "screens/help_screens.hpp"
#include "search/figure_viewer.hpp"
#include "search/hyperlinks.hpp"
#include "search/search.hpp"

namespace app {

// Flags hold −1 for true and 0 for false, as the files and the shared state use them.
inline constexpr int flag_true = -1;

class App {
 public:
  App(forms::Ui& ui, Options options);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The window's load event: the start-up order, up to the first page on the screen.
  void start();
  // The main loop; the program leaves it only through the exit report (an ExitProgram
  // exception) or an interruption.
  [[noreturn]] void run();

  forms::Ui& ui;
  Options options;
  // The book directory: every file name is resolved in it, through its one kept listing; the
  // process never changes its own working directory.
  os::Directory directory;
  const std::filesystem::path& dir() const { return directory.path(); }
  // The date and time shown and printed (fixed for repeatable runs when Options say so).
  os::Clock clock;

  // ---- the open book
  std::string current_book_file;
  std::int32_t chapter_base = 0;
  std::int32_t page_base = 0;
  std::int32_t total_pages = 0;
  std::int32_t numbered_chapter_count = 0;
  std::string book_title_line;
  std::string chapter_codes;
  std::int64_t book_page_index = 0;
  std::string comment_file;
  std::string footnote_file;
  // The open book file as it was when opened: every page display compares it, so a book
  // truncated or replaced meanwhile is noticed and the books are read afresh.
  os::FileIdentity book_identity;

  // ---- discovery
  std::vector<std::string> book_files;  // positions 1..max_books; [0] unused
  int max_books = 70;
  float expected_data_version = 2;
  std::string status_line;
  std::filesystem::path start_directory;
  bool hyperflag_edit = false;
  bool hyperlink_index_present = false;
  std::string program_version = "Read V-8.3";

  // ---- footnotes and comments on the page
  int footnote_indicator = 0;
  int comment_indicator = 0;
  bool footnote_pane_open = false;
  bool comment_shown = false;
  int line_marker = 0;

  // ---- one-shot navigation flags
  int suppress_chapter_mode = 0;
  int search_stopped = 0;
  int pending_page_index = 0;
  bool keep_highlights = false;

  // ---- colours
  int highlight_back_colour = 3;
  int highlight_fore_colour = 0;
  bool colour_display = true;
  int frame_fore_colour = 0;
  int frame_back_colour = 3;
  int text_fore_colour = 0;
  int text_back_colour = 7;

  // ---- shared result and search state
  float result_code = 0;
  float search_running = 0;
  float count_mode = 0;
  bool auto_mark = false;
  int marks_set_count = 0;
  int mark_list_count = 0;
  float mark_from_search = 0;
  float stop_requested = 0;

  // ---- printing
  std::string print_heading;
  int print_left_offset = 0;
  bool print_to_printer = false;

  // ---- the record buffers shared by all subsystems
  records::DirectoryBuffer directory_buffer{};
  records::PageBuffer page_buffer{};
  records::LocationBuffer location_buffer{};

  // ---- the editor's state lives for the whole run
  annotations::EditorState editor_state;

  // ---- subsystems (constructed after the state above, in this order). The reader window
  // comes first: it holds the menu bar and the quick-key table that the others attach their
  // commands to.
  reader::ReaderWindow reader;
  // The one-line prompt at the foot of the screen that marks, links, figures and charts ask in.
  annotations::PromptLine prompt_line;
  screens::Colours colours;
  bookstore::BookStore books;
  bookstore::ExitReport exit;
  bookstore::BookList book_list;
  reader::Navigation navigation;
  annotations::Footnotes footnotes;
  annotations::Comments comments;
  annotations::Marks marks;
  search::Search search;
  search::Hyperlinks hyperlinks;
  search::FigureViewer figures;
  screens::HelpScreens help_screens;
  screens::ChartViewer charts;
  output::Output output;
  install::Install install;

  // Shorthand for the reader window's form.
  reader::Form2& form2() { return reader.form2; }
};

}  // namespace app
