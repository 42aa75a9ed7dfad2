// The book compiler on a large source: about 50 MB of prose, tables and links in 300 chapters,
// generated once into a temporary directory and compiled on every iteration; and bookc
// --source on the book compiled from it.
#if defined(READER_BENCH_HAVE_BOOKC)

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "bench_support.hpp"
#include "book_to_source.hpp"
#include "compiler.hpp"

namespace {

using BenchDir = bench_support::TempDir;

constexpr const char* words[] = {
    "the",   "reader", "shows", "a",     "page",    "of",    "eighteen", "lines", "and",
    "every", "line",   "holds", "sixty", "columns", "while", "chapters", "run",   "from",
    "first", "to",     "last",  "with",  "marks",   "notes", "beside",   "them",  "river",
    "stone", "bridge", "old",   "town",  "market",  "bells", "rang",     "at",    "noon"};
// The array's byte size divided by that of one pointer: 36 entries, so next() % word_count picks
// index 0 to 35 and follows when words are added.
constexpr std::size_t word_count = sizeof words / sizeof words[0];

// Writes a source of about `bytes` bytes; gives its path.
std::filesystem::path write_source(const std::filesystem::path& dir, std::size_t bytes) {
  std::filesystem::path path = dir / "large.src";
  std::ofstream out(path, std::ios::binary);
  out << "@book DATA.BIG\n@title A Large Book\n@date 0526\n";
  out << "@chapter IN Introduction\nAn introduction to a large book.\n";
  out << "@chapter -C Contents\n@verbatim\nIN  Introduction\n@end\n";
  const int chapters = 300;
  // Integer division: 52,428,800 / 300 gives 174,762.
  std::size_t per_chapter = bytes / chapters;
  // A fixed seed makes the text the same on every run, so timings can be compared.
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. The low 16 bits are
    // dropped and 15 kept, so a draw lies between 0 and 32767.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  std::string paragraph;
  for (int c = 1; c <= chapters; ++c) {
    out << "@chapter " << c << " Chapter number " << c << "\n";
    // The links below name these targets, Chapter1 to Chapter300; a link may point to a chapter
    // not yet written.
    out << "@target Chapter" << c << "\n";
    std::size_t written = 0;
    int paragraphs = 0;
    // Whole paragraphs are written, so a chapter runs past its share by less than the last one;
    // the heading lines are not counted.
    while (written < per_chapter) {
      paragraph.clear();
      std::size_t length = 300 + next() % 900;
      while (paragraph.size() < length) {
        paragraph += words[next() % word_count];
        paragraph += next() % 97 == 0
                         ? ", see {>Chapter" + std::to_string(1 + next() % chapters) + "} "
                         : " ";
        // Breaks lines roughly every 70 characters, counted from the paragraph's start: at size
        // 142 the remainder is 2 and a newline follows. A long word can jump the window, as from
        // 139 to 147, and the line then runs on.
        if (paragraph.size() % 70 < 6) paragraph += "\n";
      }
      paragraph += "\n\n";
      // The count restarts in each chapter, so the table follows paragraphs 20, 40 and so on.
      if (++paragraphs % 20 == 0) {
        paragraph += "@verbatim\n";
        for (int row = 0; row < 6; ++row)
          paragraph += "  | " + std::to_string(row) + " | " + words[next() % word_count] + " |\n";
        paragraph += "@end\n";
      }
      out << paragraph;
      written += paragraph.size();
    }
  }
  out << "@chapter AP Appendix\nThe end.\n";
  // The stream closes on return, so the caller finds the whole text on disk.
  return path;
}

void BM_BookcCompileLargeSource(benchmark::State& state) {
  BenchDir dir;
  std::filesystem::path source = write_source(dir.path(), 50u << 20);
  auto size = static_cast<std::int64_t>(std::filesystem::file_size(source));
  bookc::CompileOptions options;
  options.source = source;
  options.output_dir = dir.path();
  for (auto _ : state) {
    bookc::CompileResult result = bookc::compile_book(options);
    if (!result.ok) {
      state.SkipWithError(result.errors.empty() ? "compile failed" : result.errors[0].c_str());
      // The loop must be left at once after SkipWithError.
      break;
    }
    benchmark::DoNotOptimize(result.total_pages);
    state.counters["pages"] = result.total_pages;
  }
  // Throughput is measured in source bytes read, not in the size of the compiled book.
  state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_BookcCompileLargeSource)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BookcSourceOfLargeBook(benchmark::State& state) {
  BenchDir dir;
  bookc::CompileOptions options;
  options.source = write_source(dir.path(), 50u << 20);
  options.output_dir = dir.path();
  // Compiled once before the loop, so its time is not counted.
  bookc::CompileResult compiled = bookc::compile_book(options);
  if (!compiled.ok) {
    state.SkipWithError(compiled.errors.empty() ? "compile failed" : compiled.errors[0].c_str());
    return;
  }
  std::filesystem::path book = dir.path() / compiled.book_file;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    std::int64_t made = 0;
    // The pieces are only measured and then dropped, so no output file adds to the time.
    bookc::BookToSource source = bookc::book_to_source(
        book, [&made](std::string_view piece) { made += static_cast<std::int64_t>(piece.size()); });
    if (!source.ok) {
      state.SkipWithError(source.errors.empty() ? "no source" : source.errors[0].c_str());
      break;
    }
    bytes += made;
    state.counters["verbatim pages"] = source.verbatim_pages;
  }
  // Already summed over the iterations, hence no multiplication here.
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_BookcSourceOfLargeBook)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

#endif
