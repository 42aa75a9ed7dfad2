/*
 * Shows a command line on the plain terminal while its work runs, with a byte count beneath it
 * once the work has lasted a moment. run() hides the forms first and shows them again whether the
 * work returns or throws.
 */
#include "install/command_screen.hpp"

#include "text/cp850.hpp"

namespace install {
namespace {

// How long work runs before its progress is shown, and how often the figure changes then.
constexpr std::chrono::milliseconds kMoment{400};
constexpr std::chrono::milliseconds kEvery{100};

}  // namespace

CommandScreen::CommandScreen(forms::Backend& backend, std::string shown)
    : backend_(backend), shown_(std::move(shown)), started_(Clock::now()) {}

void CommandScreen::run(forms::Ui& ui, const std::string& command_line,
                        const std::function<void(CommandScreen&)>& work) {
  ui.hide_all_forms();
  try {
    ui.run_suspended([&] {
      CommandScreen screen(ui.backend(), text::cp850_to_utf8(command_line) + "\n");
      ui.backend().show_plain(screen.shown_);
      work(screen);
    });
  } catch (...) {
    ui.show_all_forms();
    throw;
  }
  ui.show_all_forms();
}

void CommandScreen::progress(std::uint64_t bytes) {
  Clock::time_point now = Clock::now();
  // Calls 50 ms apart show a figure at 400 ms, then at 500 and 600.
  if (now - started_ < kMoment || now - last_shown_ < kEvery) return;
  last_shown_ = now;
  backend_.show_plain(shown_ + std::to_string(bytes) + " bytes copied\n");
}

}  // namespace install
