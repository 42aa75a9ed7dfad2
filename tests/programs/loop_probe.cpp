// A small program that runs the toolkit's loop on the terminal back end, for the end-to-end
// tests of bursts of input: a list of 300 entries with the selected one named on row 20, and
// on row 24 how many times the screen has been shown ("updates N", this showing counted).
// Keys in the list: "w" takes 300 ms (a slow handler, while which the keys sent after it all
// arrive), "m" opens a modal form with a list of its own (Enter closes it and row 21 says which
// entry it had), "q" ends the program. A burst holds the screen back for as long as it lasts,
// so that the count shows exactly how often a burst was shown.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "forms/terminal/terminal_backend.hpp"
#include "forms/ui.hpp"

namespace {

// The terminal, with each showing of the screen counted and the count written on its last row.
class CountingBackend final : public forms::Backend {
 public:
  explicit CountingBackend(forms::Backend& term) : term_(term) {}

  void present(const forms::Screen& screen) override {
    forms::Screen shown = screen;
    shown.write_text(0, 24, "updates " + std::to_string(++presents_), 15, 1);
    term_.present(shown);
  }
  std::optional<forms::InputEvent> wait_input(std::optional<forms::Instant> deadline) override {
    return term_.wait_input(deadline);
  }
  std::optional<forms::InputEvent> poll_input() override { return term_.poll_input(); }
  std::optional<forms::InputEvent> ready_input() override { return term_.ready_input(); }
  bool input_pending() override { return term_.input_pending(); }
  forms::Instant now() override { return term_.now(); }

 private:
  forms::Backend& term_;
  long presents_ = 0;
};

struct Quit {};

std::string entry(int i) { return "entry " + std::to_string(i); }

}  // namespace

int main() {
  int stop_signal = 0;
  try {
    auto term = forms::terminal::TerminalBackend::open();
    CountingBackend counting(*term);
    forms::Ui ui(counting);
    ui.burst_redraw_interval = std::chrono::seconds(10);

    forms::Form main_form("Main", 0, 0, 80, 25);
    auto& list = main_form.add<forms::ListBox>("List1", 2, 2, 20, 10);
    auto& selected = main_form.add<forms::Label>("Selected", 2, 20, 40);
    auto& picked = main_form.add<forms::Label>("Picked", 2, 21, 40);
    for (int i = 1; i <= 300; ++i) list.add_item(entry(i));
    list.set_list_index(0);
    selected.caption = "selected " + list.text();

    forms::Form dialog("Dialog", 30, 4, 30, 12);
    dialog.border_style = forms::BorderStyle::single;
    auto& inner = dialog.add<forms::ListBox>("List2", 1, 1, 20, 8);
    for (int i = 1; i <= 20; ++i) inner.add_item("choice " + std::to_string(i));
    inner.set_list_index(0);
    inner.on_key_down = [&](int& code, int) {
      if (code == forms::key::enter) ui.hide(dialog);
    };

    list.on_key_press = [&](int& ch) {
      if (ch == 'q') throw Quit{};
      if (ch == 'w') std::this_thread::sleep_for(std::chrono::milliseconds(300));
      if (ch == 'm') {
        ui.show_modal(dialog);
        picked.caption = "picked " + inner.text();
      }
    };
    list.on_key_up = [&](int&, int) { selected.caption = "selected " + list.text(); };

    ui.load(main_form);
    ui.show(main_form);
    try {
      ui.run();
    } catch (const Quit&) {
    }
  } catch (const forms::terminal::TerminalUnavailable& e) {
    std::fprintf(stderr, "loop_probe: %s\n", e.what());
    return 1;
  } catch (const os::Interrupted& e) {
    stop_signal = e.signal_number;
  }
  if (stop_signal != 0) forms::terminal::reraise(stop_signal);
  return 0;
}
