// Installing a split package of 100 MB in 12 parts from a directory drive: the whole install
// through the dialog (drive, entry, the 12 disk prompts answered, the parts copied and joined
// into the book directory, the result renamed), beside the floor: cat of the same parts into
// one file. Both write into the page cache and are timed by the wall clock (cat runs in a
// process of its own).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "core/exit_report.hpp"
#include "os/commands.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kParts = 12;
constexpr std::size_t kTotal = 100u << 20;

// The data disk, written once per run: parts/ZEBBIG.001 .. 012 and the index naming them.
class SplitDisk {
 public:
  SplitDisk() {
    fs::create_directories(disk() / "parts");
    std::size_t piece = kTotal / kParts;
    std::string bytes(piece, '\0');
    std::uint32_t seed = 12345;
    for (int n = 1; n <= kParts; ++n) {
      for (char& c : bytes) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 24);
      }
      char name[32];
      std::snprintf(name, sizeof name, "parts/ZEBBIG.%03d", n);
      parts_.push_back(disk() / name);
      std::ofstream(parts_.back(), std::ios::binary)
          .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::ofstream(disk() / "BOOK1.IND")
        << "\"\",\"\",\"\\PARTS\\ZEBBIG.DAT\",\"Big Book\",5,\"DATA.BIG\"," << kParts << ",0\r\n";
    fs::create_directory(books());
  }
  fs::path disk() const { return dir_.path() / "disk"; }
  fs::path books() const { return dir_.path() / "books"; }
  const std::vector<fs::path>& parts() const { return parts_; }

 private:
  bench_support::TempDir dir_{"install-bench"};
  std::vector<fs::path> parts_;
};

SplitDisk& split_disk() {
  static SplitDisk disk;
  return disk;
}

void InstallSplitPackage(benchmark::State& state) {
  SplitDisk& disk = split_disk();
  ::setenv("READER_DRIVES", ("A=" + disk.disk().string()).c_str(), 1);
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(disk.books() / "DATA.BIG");
    state.ResumeTiming();
    // A start without books: the timer opens the dialog.
    bench_support::Reader reader(disk.books());
    reader.script.keys({"a", "Enter", "Enter"});
    for (int n = 0; n < kParts; ++n) reader.script.key("Enter");
    try {
      reader.run();
    } catch (const core::ExitProgram&) {
      // The joined file is no book, so the reader ends after the install.
    }
    if (fs::file_size(disk.books() / "DATA.BIG") != kTotal / kParts * kParts)
      state.SkipWithError("the install did not join the parts");
  }
  ::unsetenv("READER_DRIVES");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(kTotal));
}

void CatParts(benchmark::State& state) {
  SplitDisk& disk = split_disk();
  std::vector<std::string> argv = {"cat"};
  for (const fs::path& p : disk.parts()) argv.push_back(p.string());
  fs::path out = disk.books() / "CAT.OUT";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(out);
    state.ResumeTiming();
    if (os::run_program_to_file(argv, disk.books(), out) != 0) state.SkipWithError("cat failed");
  }
  fs::remove(out);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(kTotal));
}

}  // namespace

BENCHMARK(InstallSplitPackage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CatParts)->Unit(benchmark::kMillisecond)->UseRealTime();
