#pragma once
// The core every subsystem is built on, as the services it is handed: the screen, the options
// read at start, the book directory and the clock, the shared state and the notices, the reader
// window, the position service, the return points, the prompt line, the book store and the
// exit report. The App owns them all and hands each subsystem this one view of them; a
// subsystem includes the headers of the services it calls.
namespace forms {
class Ui;
}
namespace os {
class Clock;
class Directory;
}
namespace reader {
class Navigation;
class Position;
class PromptLine;
class ReaderWindow;
class ReturnPoints;
}  // namespace reader
namespace bookstore {
class BookList;
class BookStore;
}  // namespace bookstore

namespace core {

class ExitReport;
struct Notices;
struct Options;
struct State;

struct Core {
  forms::Ui& ui;
  const Options& options;
  // The book directory: every file name is resolved in it, through its one kept listing; the
  // process never changes its own working directory.
  os::Directory& directory;
  // The date and time shown and printed (fixed for repeatable runs when the options say so).
  os::Clock& clock;
  State& state;
  Notices& notices;
  reader::ReaderWindow& window;
  reader::Position& position;
  reader::Navigation& navigation;
  reader::ReturnPoints& return_points;
  // The one-line prompt at the foot of the screen that marks, links, figures and charts ask in.
  reader::PromptLine& prompt_line;
  bookstore::BookStore& books;
  bookstore::BookList& book_list;
  core::ExitReport& exit;
};

}  // namespace core
