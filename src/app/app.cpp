#include "app/app.hpp"
#include "app/failure_trap.hpp"

#include <new>

namespace app {
namespace {

// Any other error out of a handler is reported like a run-time failure.
template <class F>
void with_failure_trap(bookstore::ExitReport& exit, F&& f) {
  try {
    f();
  } catch (const os::Failure& failure) {
    exit.exit_report(failure);
  } catch (const std::bad_alloc&) {
    os::Failure failure(7);
    failure.set_location(location::event_loop);
    exit.exit_report(failure);
  } catch (const std::exception& e) {
    os::Failure failure(51, e.what(), "", 0);
    failure.set_location(location::event_loop);
    exit.exit_report(failure);
  }
}

}  // namespace

App::App(forms::Ui& ui_, Options options_)
    : ui(ui_),
      options(std::move(options_)),
      directory(options.book_directory),
      clock(options.fixed_time),
      reader(*this),
      prompt_line(ui),
      colours(*this),
      books(*this),
      exit(*this),
      book_list(*this),
      navigation(*this),
      footnotes(*this),
      comments(*this),
      marks(*this),
      search(*this),
      hyperlinks(*this),
      figures(*this),
      help_screens(*this),
      charts(*this),
      output(*this),
      install(*this) {}

App::~App() = default;

void App::start() {
  with_failure_trap(exit, [&] {
    ui.load(form2());
    books.start_up();
  });
}

void App::run() {
  for (;;) with_failure_trap(exit, [&] { ui.run(); });
}

}  // namespace app
