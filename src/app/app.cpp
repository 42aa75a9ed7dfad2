#include "app/app.hpp"

#include <filesystem>
#include <new>
#include <system_error>

#include "annotations/comments.hpp"
#include "annotations/footnotes.hpp"
#include "annotations/marks.hpp"
#include "core/failure_trap.hpp"
#include "forms/ui.hpp"
#include "install/install.hpp"
#include "output/output.hpp"
#include "screens/chart_viewer.hpp"
#include "screens/colours.hpp"
#include "screens/help_screens.hpp"
#include "search/figure_viewer.hpp"
#include "search/hyperlinks.hpp"
#include "search/search.hpp"

namespace app {
namespace {

// Any other error out of a handler is reported like a run-time failure.
template <class F>
void with_failure_trap(core::ExitReport& exit, F&& f) {
  try {
    f();
  } catch (const os::Failure& failure) {
    exit.exit_report(failure);
  } catch (const std::bad_alloc&) {
    os::Failure failure(7);
    failure.set_location(core::location::event_loop);
    exit.exit_report(failure);
  } catch (const std::exception& e) {
    os::Failure failure(51, e.what(), "", 0);
    failure.set_location(core::location::event_loop);
    exit.exit_report(failure);
  }
}

// The options with the book directory made absolute, once, at start: every program the reader
// runs there and every file it names is resolved against the same directory, whatever the
// working directory of the process or of a program it runs ("books" given on the command line
// would be "books/books" from inside it).
core::Options with_absolute_book_directory(core::Options options) {
  std::error_code ec;
  std::filesystem::path books = std::filesystem::absolute(options.book_directory, ec);
  if (ec) return options;
  books = books.lexically_normal();
  if (!books.has_filename() && books != books.root_path()) books = books.parent_path();
  options.book_directory = books;
  return options;
}

}  // namespace

App::App(forms::Ui& ui_, core::Options options_)
    : ui(ui_),
      options(with_absolute_book_directory(std::move(options_))),
      directory(options.book_directory),
      clock(options.fixed_time),
      core{ui,       options,  directory,     clock,      state,      notices, window,
           position, navigation, return_points, prompt_line, books, book_list, exit},
      window(ui, state),
      prompt_line(ui),
      position(core),
      return_points(core),
      navigation(core),
      books(core),
      exit(core),
      book_list(core),
      footnotes_(std::make_unique<annotations::Footnotes>(core)),
      comments_(std::make_unique<annotations::Comments>(core)),
      marks_(std::make_unique<annotations::Marks>(core)),
      output_(std::make_unique<output::Output>(core)),
      colours_(std::make_unique<screens::Colours>(core)),
      help_screens_(std::make_unique<screens::HelpScreens>(core, *marks_)),
      charts_(std::make_unique<screens::ChartViewer>(core)),
      figures_(std::make_unique<search::FigureViewer>(core)),
      search_(std::make_unique<search::Search>(core, *marks_, *output_)),
      hyperlinks_(std::make_unique<search::Hyperlinks>(core, *marks_, *comments_, *search_,
                                                       *figures_, *charts_)),
      install_(std::make_unique<install::Install>(core)) {}

App::~App() = default;

void App::start() {
  with_failure_trap(exit, [&] {
    ui.load(window.form());
    // The load event of the reader window: the fixed texts and limits and the switches, the
    // colours, then the disk-access test and the books.
    core::trapped(core::location::start_up, [&] {
      // The start-up's look-ups are one pass over the directory: it is checked for changes
      // once, and again only after the reader's own (the disk-access test, DAT.ERR).
      os::Directory::Pass pass(directory);
      books.set_up();
      colours_->start_up();
      books.open_library();
    });
  });
}

void App::run() {
  for (;;) with_failure_trap(exit, [&] { ui.run(); });
}

}  // namespace app
