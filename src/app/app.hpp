#pragma once
// The App: the composition root of the reader. It owns the options, the book directory, the
// clock, the shared state and the notices; builds the core (the reader window, the position
// service, navigation, the return points, the prompt line, the book store) and the subsystems
// on it, each handed the services it needs; and runs the start-up order in one place. Only
// main() and the tests' support build an App; nothing else includes this header. The
// subsystems are held by pointer, so this header names none of theirs: whoever reaches one
// through the App includes that subsystem's header.
#include <memory>

#include "bookstore/book_list.hpp"
#include "bookstore/book_store.hpp"
#include "core/exit_report.hpp"
#include "core/core.hpp"
#include "core/notices.hpp"
#include "core/options.hpp"
#include "core/state.hpp"
#include "os/clock.hpp"
#include "os/directory.hpp"
#include "reader/navigation.hpp"
#include "reader/position.hpp"
#include "reader/prompt_line.hpp"
#include "reader/reader_window.hpp"
#include "reader/return_points.hpp"

namespace annotations {
class Comments;
class Footnotes;
class Marks;
}  // namespace annotations
namespace forms {
class Ui;
}
namespace install {
class Install;
}
namespace output {
class Output;
}
namespace screens {
class ChartViewer;
class Colours;
class HelpScreens;
}  // namespace screens
namespace search {
class FigureViewer;
class Hyperlinks;
class Search;
}  // namespace search

namespace app {

class App {
 public:
  App(forms::Ui& ui, core::Options options);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The window's load event: the start-up order, up to the first page on the screen.
  void start();
  // The main loop; the program leaves it only through the exit report (an ExitProgram
  // exception) or an interruption.
  [[noreturn]] void run();

  forms::Ui& ui;
  // The book directory in the options is absolute: the App makes it so when it is built.
  const core::Options options;
  os::Directory directory;
  os::Clock clock;
  core::State state;
  core::Notices notices;
  // The view of the core every part is built on (the members below, bound before they are
  // built, in this order).
  core::Core core;

  // ---- the core. The reader window comes first: it holds the menu bar and the quick-key
  // table that the others attach their commands to.
  reader::ReaderWindow window;
  reader::PromptLine prompt_line;
  reader::Position position;
  reader::ReturnPoints return_points;
  reader::Navigation navigation;
  bookstore::BookStore books;
  core::ExitReport exit;
  bookstore::BookList book_list;

  // ---- the subsystems
  annotations::Footnotes& footnotes() { return *footnotes_; }
  annotations::Comments& comments() { return *comments_; }
  annotations::Marks& marks() { return *marks_; }
  output::Output& output() { return *output_; }
  screens::Colours& colours() { return *colours_; }
  screens::HelpScreens& help_screens() { return *help_screens_; }
  screens::ChartViewer& charts() { return *charts_; }
  search::FigureViewer& figures() { return *figures_; }
  search::Search& search() { return *search_; }
  search::Hyperlinks& hyperlinks() { return *hyperlinks_; }
  install::Install& install() { return *install_; }

 private:
  // Built in this order, each after those it uses.
  std::unique_ptr<annotations::Footnotes> footnotes_;
  std::unique_ptr<annotations::Comments> comments_;
  std::unique_ptr<annotations::Marks> marks_;
  std::unique_ptr<output::Output> output_;
  std::unique_ptr<screens::Colours> colours_;
  std::unique_ptr<screens::HelpScreens> help_screens_;
  std::unique_ptr<screens::ChartViewer> charts_;
  std::unique_ptr<search::FigureViewer> figures_;
  std::unique_ptr<search::Search> search_;
  std::unique_ptr<search::Hyperlinks> hyperlinks_;
  std::unique_ptr<install::Install> install_;
};

}  // namespace app
