// Paging in a 10,000-page chapter: 10,000 Down keys through the scripted back end (the whole
// path of a key: dispatch, the page list's handlers, show_page, drawing the screen), reported
// per key beside the cost of one page-record read as show_page makes it; 100 Down keys in a
// burst beside the same keys one at a time; and the filling of the page list when the chapter
// opens. Paging with the footnote indicator on and no footnote file runs in an otherwise empty
// directory and in one with 10,000 other files: each page looks the footnote file up, which
// must cost the same in both.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.hpp"
#include "records/book_records.hpp"
#include "records/book_writer.hpp"

namespace {

constexpr int kPages = 10'000;
constexpr int kKeys = 10'000;

// A book directory holding DATA.BEN: one chapter of kPages pages, written once per run.
class BenchBook {
 public:
  BenchBook() {
    records::BookIdentity identity;
    identity.file_name = "DATA.BEN";
    identity.title_line = "ZEB(c) Bench 1226";
    identity.book_title = "Bench Book";
    records::BookWriter writer(dir() / "DATA.BEN", identity, 1);
    first_page_ = writer.next_page_record();
    writer.begin_chapter("Long Chapter");
    for (int p = 1; p <= kPages; ++p) {
      std::vector<std::string> lines;
      for (int k = 1; k <= 18; ++k)
        lines.push_back("Page " + std::to_string(p) + " line " + std::to_string(k) +
                        " of the long chapter, written for paging.");
      writer.add_page(records::make_page(lines));
    }
    writer.finish();
  }
  const std::filesystem::path& dir() const { return dir_.path(); }
  std::filesystem::path file() const { return dir() / "DATA.BEN"; }
  std::int64_t first_page() const { return first_page_; }

 private:
  bench_support::TempDir dir_{"nav-bench"};
  std::int64_t first_page_ = 0;
};

const BenchBook& book() {
  static const BenchBook b;
  return b;
}

// A copy of the book's directory with the footnote indicator switched on by "BEN.CFT" (and no
// footnote file), and `others` unrelated files beside it.
class IndicatorDirectory {
 public:
  explicit IndicatorDirectory(int others) {
    std::filesystem::copy_file(book().file(), dir() / "DATA.BEN");
    write(dir() / "BEN.CFT", "-1\r\n");
    for (int i = 0; i < others; ++i) write(dir() / ("F" + std::to_string(i) + ".TXT"), "x");
  }
  const std::filesystem::path& dir() const { return dir_.path(); }

 private:
  static void write(const std::filesystem::path& p, const std::string& text) {
    std::FILE* f = std::fopen(p.c_str(), "wb");
    if (f == nullptr) throw std::runtime_error("cannot write " + p.string());
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  bench_support::TempDir dir_{"nav-bench"};
};

// The reader started on the book: first page of the long chapter on the screen.
struct Reader : bench_support::Reader {
  explicit Reader(const std::filesystem::path& dir = book().dir()) : bench_support::Reader(dir) {}
};

// kKeys Down keys from the first page: 9,999 page moves and, on the last page, the wrap that
// opens the chapter again (the book has one chapter).
void BM_DownKeys(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto r = std::make_unique<Reader>();
    for (int i = 0; i < kKeys; ++i) r->script.key("Down");
    state.ResumeTiming();
    r->run();
    state.PauseTiming();
    if (r->app->window.selected_page() != 0) state.SkipWithError("did not wrap to page 1");
    r.reset();
    state.ResumeTiming();
  }
  state.counters["per_key"] =
      benchmark::Counter(kKeys, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DownKeys)->Unit(benchmark::kMillisecond);

// 100 Down keys from the first page, state.range(0) ms apart on the script's clock: 0 is a
// burst (all waiting at once, the screen drawn and shown once after them), 50 one key at a
// time (drawn and shown after each).
void BM_HundredDownKeys(benchmark::State& state) {
  constexpr int keys = 100;
  for (auto _ : state) {
    state.PauseTiming();
    auto r = std::make_unique<Reader>();
    r->script.step_delay = std::chrono::milliseconds(state.range(0));
    for (int i = 0; i < keys; ++i) r->script.key("Down");
    const long presents_before = r->script.presents();
    state.ResumeTiming();
    r->run();
    state.PauseTiming();
    if (r->app->window.selected_page() != keys) state.SkipWithError("not on page 101");
    state.counters["shown"] = static_cast<double>(r->script.presents() - presents_before);
    r.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_HundredDownKeys)->Arg(0)->Arg(50)->Unit(benchmark::kMicrosecond);

// 2,000 Down keys with the footnote indicator on and no footnote file, beside
// state.range(0) other files.
void BM_DownKeysFootnoteIndicator(benchmark::State& state) {
  constexpr int keys = 2'000;
  IndicatorDirectory dir(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto r = std::make_unique<Reader>(dir.dir());
    if (r->app->state.page.footnote_indicator != core::flag_true) state.SkipWithError("indicator is off");
    // Start-up's own disk test changed the directory a moment ago, so its listing is read once
    // more when the time stamps' grain has passed; that belongs to start-up, not to paging.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    r->app->directory.file_exists("BEN.FOT");
    for (int i = 0; i < keys; ++i) r->script.key("Down");
    state.ResumeTiming();
    r->run();
    state.PauseTiming();
    r.reset();
    state.ResumeTiming();
  }
  state.counters["per_key"] =
      benchmark::Counter(keys, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DownKeysFootnoteIndicator)->Arg(0)->Arg(10'000)->Unit(benchmark::kMillisecond);

// One page record as show_page reads it: the book file opened, one record read, closed.
void BM_PageRecordRead(benchmark::State& state) {
  records::PageBuffer buffer{};
  const auto path = book().file();
  std::int64_t p = 0;
  for (auto _ : state) {
    records::BookFile file(path);
    file.read_page_record(book().first_page() + p, buffer);
    file.close();
    benchmark::DoNotOptimize(buffer);
    p = (p + 1) % kPages;
  }
}
BENCHMARK(BM_PageRecordRead);

// The read alone, the file staying open.
void BM_PageRecordReadOpenFile(benchmark::State& state) {
  records::PageBuffer buffer{};
  records::BookFile file(book().file());
  std::int64_t p = 0;
  for (auto _ : state) {
    file.read_page_record(book().first_page() + p, buffer);
    benchmark::DoNotOptimize(buffer);
    p = (p + 1) % kPages;
  }
}
BENCHMARK(BM_PageRecordReadOpenFile);

// open_chapter of the 10,000-page chapter: its record read and the page list filled.
void BM_FillPageList(benchmark::State& state) {
  Reader r;
  for (auto _ : state) {
    r.app->position.open_chapter(1);
    benchmark::DoNotOptimize(r.app->window.page_count());
  }
  if (r.app->window.page_count() != kPages) state.SkipWithError("page list not filled");
}
BENCHMARK(BM_FillPageList)->Unit(benchmark::kMicrosecond);

}  // namespace
