// The toolkit's costs that a long operation and a page turn pay: do_events() with nothing
// pending (called once per page by a scan), a full redraw of an 80 × 25 screen of forms, and
// reading one page record from a file in the page cache.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "bench_support.hpp"
#include "forms/backend.hpp"
#include "forms/control.hpp"
#include "forms/form.hpp"
#include "forms/script/script_backend.hpp"
#include "forms/terminal/terminal_backend.hpp"
#include "forms/ui.hpp"
#include "os/record_file.hpp"

namespace {

// What the real terminal looks like to do_events(): polling costs a system call, so the toolkit
// polls only every few milliseconds, and the clock is the monotonic one. Nothing ever arrives.
class QuietBackend final : public forms::Backend {
 public:
  void present(const forms::Screen&) override { ++presents; }
  std::optional<forms::InputEvent> wait_input(std::optional<forms::Instant>) override {
    return std::nullopt;
  }
  std::optional<forms::InputEvent> poll_input() override {
    ++polls;
    return std::nullopt;
  }
  forms::Instant now() override {
    return std::chrono::duration_cast<forms::Instant>(std::chrono::steady_clock::now() - start_);
  }
  bool polling_is_cheap() const override { return false; }

  long presents = 0;
  long polls = 0;

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// A screen full of forms: an 80 × 25 bordered form holding a frame with 18 labels of 60
// characters, and two list boxes beside it. `variant` changes every character and colour, so
// that presenting one variant after the other rewrites every cell.
class FullScreen {
 public:
  explicit FullScreen(forms::Ui& ui) : form_("Bench", 0, 0, forms::screen_width, forms::screen_height) {
    form_.border_style = forms::BorderStyle::single;
    form_.caption = "Benchmark";
    auto& frame = form_.add<forms::Frame>("Frame1", 0, 0, 62, 20);
    frame.caption = "Text";
    for (int i = 0; i < 18; ++i) {
      auto& label = frame.add<forms::Label>("Label" + std::to_string(i), 0, i, 60);
      labels_.push_back(&label);
    }
    left_ = &form_.add<forms::ListBox>("List1", 62, 0, 16, 11);
    right_ = &form_.add<forms::ListBox>("List2", 62, 11, 16, 11);
    for (int i = 0; i < 40; ++i) {
      left_->add_item("Chapter " + std::to_string(i));
      right_->add_item("Book " + std::to_string(i));
    }
    left_->set_list_index(3);
    right_->set_list_index(5);
    set_variant(0);
    ui.show(form_);
  }

  void set_variant(int variant) {
    const char first = variant % 2 == 0 ? 'a' : 'A';
    for (std::size_t i = 0; i < labels_.size(); ++i) {
      std::string text(60, ' ');
      for (std::size_t c = 0; c < text.size(); ++c)
        text[c] = static_cast<char>(first + static_cast<char>((c + i) % 26));
      labels_[i]->caption = std::move(text);
    }
    form_.fore_colour = variant % 2 == 0 ? 0 : 15;
    form_.back_colour = variant % 2 == 0 ? 7 : 1;
  }

 private:
  forms::Form form_;
  std::vector<forms::Label*> labels_;
  forms::ListBox* left_ = nullptr;
  forms::ListBox* right_ = nullptr;
};

void BM_DoEventsIdle_Script(benchmark::State& state) {
  forms::script::ScriptBackend backend;
  forms::Ui ui(backend);
  FullScreen screen(ui);
  ui.do_events();
  for (auto _ : state) ui.do_events();
}
BENCHMARK(BM_DoEventsIdle_Script);

// Includes the polls every poll_interval and the redraws every redraw_interval that an idle
// do_events() makes on a real terminal, spread over the calls.
void BM_DoEventsIdle_PollingCostly(benchmark::State& state) {
  QuietBackend backend;
  forms::Ui ui(backend);
  FullScreen screen(ui);
  ui.do_events();
  backend.polls = 0;
  backend.presents = 0;
  for (auto _ : state) ui.do_events();
  state.counters["polls"] =
      benchmark::Counter(static_cast<double>(backend.polls), benchmark::Counter::kIsRate);
  state.counters["redraws"] =
      benchmark::Counter(static_cast<double>(backend.presents), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DoEventsIdle_PollingCostly);

void BM_FullRedraw_Script(benchmark::State& state) {
  forms::script::ScriptBackend backend;
  forms::Ui ui(backend);
  FullScreen screen(ui);
  ui.do_events();
  for (auto _ : state) ui.refresh();
  benchmark::DoNotOptimize(backend.screen());
}
BENCHMARK(BM_FullRedraw_Script);

// Every cell changes between two redraws, so the terminal gets the whole screen each time (the
// time includes changing the labels' captions, a small part of it).
void BM_FullRedraw_Terminal(benchmark::State& state) {
  if (::isatty(STDIN_FILENO) == 0 || ::isatty(STDOUT_FILENO) == 0) {
    state.SkipWithError("needs a terminal");
    return;
  }
  std::unique_ptr<forms::terminal::TerminalBackend> backend;
  try {
    backend = forms::terminal::TerminalBackend::open();
  } catch (const forms::terminal::TerminalUnavailable& e) {
    state.SkipWithError(e.what());
    return;
  }
  {
    forms::Ui ui(*backend);
    FullScreen screen(ui);
    ui.do_events();
    int variant = 0;
    for (auto _ : state) {
      screen.set_variant(++variant);
      ui.refresh();
    }
  }
  backend.reset();  // the terminal is restored before the results are printed
}
BENCHMARK(BM_FullRedraw_Terminal)->UseRealTime();

using TempDir = bench_support::TempDir;

// One page record after another from a book file that the first pass has brought into the
// page cache.
void BM_RecordRead(benchmark::State& state) {
  constexpr std::size_t record_length = 1200;
  constexpr std::int64_t records = 400;
  TempDir dir;
  const auto path = dir.path() / "DATA.BEN";
  {
    os::RecordFile out(path, record_length, os::RecordFile::Access::read_write);
    std::vector<unsigned char> page(record_length);
    for (std::int64_t n = 1; n <= records; ++n) {
      for (std::size_t i = 0; i < page.size(); ++i)
        page[i] = static_cast<unsigned char>('A' + (n + static_cast<std::int64_t>(i)) % 26);
      out.write(n, page);
    }
    out.close();
  }
  os::RecordFile in(path, record_length, os::RecordFile::Access::read);
  std::vector<unsigned char> page(record_length);
  for (std::int64_t n = 1; n <= records; ++n) in.read(n, page);
  std::int64_t n = 0;
  for (auto _ : state) {
    n = n % records + 1;
    in.read(n, page);
    benchmark::DoNotOptimize(page.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(record_length));
}
BENCHMARK(BM_RecordRead);

}  // namespace
