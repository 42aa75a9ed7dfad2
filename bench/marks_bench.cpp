// The marker list in a full library: 70 books holding 10,000 marks between them. Loading the
// list (every record of every mark file), and going to the last mark of the last file (the
// marker list shown, End, Enter: every file read until the name is found, then the switch to
// that book), beside the floor: reading the same 70 files with one read each.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "annotations/marks.hpp"
#include "bench_support.hpp"
#include "records/book_writer.hpp"
#include "records/location_record.hpp"

namespace {

constexpr int kBooks = 70;
constexpr int kMarks = 10'000;

std::string book_name(int b) {
  char name[16];
  std::snprintf(name, sizeof name, "DATA.%03d", b);
  return name;
}

std::string mark_name(int b, int m) {
  char name[32];
  std::snprintf(name, sizeof name, "MARK %03d-%04d", b, m);
  return name;
}

// The library, written once per run.
class Library {
 public:
  Library() {
    for (int b = 1; b <= kBooks; ++b) {
      records::BookIdentity identity;
      identity.file_name = book_name(b);
      identity.title_line = "ZEB(c) Bench 1226";
      identity.book_title = "Book " + std::to_string(b);
      records::BookWriter writer(dir() / identity.file_name, identity, 1);
      std::int64_t first = writer.next_page_record();
      writer.begin_chapter("Chapter");
      for (int p = 1; p <= 3; ++p)
        writer.add_page(records::make_page(
            std::vector<std::string>{"Page " + std::to_string(p) + " of book " + std::to_string(b)}));
      writer.finish();
      // The marks spread over the books, the last book's file holding the rest.
      int per_book = kMarks / kBooks;
      int count = b < kBooks ? per_book : kMarks - per_book * (kBooks - 1);
      std::vector<records::LocationBuffer> marks;
      for (int m = 1; m <= count; ++m) {
        records::LocationBuffer buffer = records::blank_location();
        records::LocationRecord rec(buffer);
        rec.set_name(mark_name(b, m));
        rec.set_book_file(identity.file_name);
        rec.set_chapter_number(1);
        rec.set_page_index(static_cast<float>(m % 3));
        rec.set_page_record(static_cast<float>(first + m % 3));
        rec.set_line_marker(static_cast<float>(m % 18 + 1));
        marks.push_back(buffer);
      }
      mark_files_.push_back(dir() / (book_name(b).substr(5) + ".MRK"));
      records::write_location_file(mark_files_.back(), marks);
      last_name_ = mark_name(b, count);
    }
  }
  const std::filesystem::path& dir() const { return dir_.path(); }
  const std::vector<std::filesystem::path>& mark_files() const { return mark_files_; }
  const std::string& last_name() const { return last_name_; }

 private:
  bench_support::TempDir dir_{"marks-bench"};
  std::vector<std::filesystem::path> mark_files_;
  std::string last_name_;
};

const Library& library() {
  static const Library l;
  return l;
}

struct Reader : bench_support::Reader {
  Reader() : bench_support::Reader(library().dir()) {}
};

void BM_LoadMarkerList(benchmark::State& state) {
  Reader r;
  for (auto _ : state) r.app->marks().load_marker_list();
  if (r.app->state.search.mark_list_count != kMarks) state.SkipWithError("not every mark was listed");
}
BENCHMARK(BM_LoadMarkerList)->Unit(benchmark::kMillisecond);

// G, End, Enter from the first book: the marker list shown, the last name chosen, every file
// read up to the last one, and the switch to the last book.
void BM_GoToLastMarkOfLastFile(benchmark::State& state) {
  Reader r;
  for (auto _ : state) {
    state.PauseTiming();
    r.app->position.open_book(1);
    r.app->position.open_chapter(1);
    r.app->position.show_page(static_cast<std::int64_t>(r.app->state.book.page_base) + 1);
    r.script.keys({"G", "End", "Enter"});
    state.ResumeTiming();
    r.run();
  }
  if (r.app->state.book.current_book_file != book_name(kBooks)) state.SkipWithError("did not switch book");
}
BENCHMARK(BM_GoToLastMarkOfLastFile)->Unit(benchmark::kMillisecond);

// find_mark_and_go alone, as the hyperflag jump calls it.
void BM_FindLastMarkAndGo(benchmark::State& state) {
  Reader r;
  std::string first = library().mark_files().front().filename().string();
  for (auto _ : state) {
    state.PauseTiming();
    r.app->position.open_book(1);
    r.app->position.open_chapter(1);
    state.ResumeTiming();
    r.app->marks().find_mark_and_go(library().last_name(), first);
  }
  if (r.app->state.book.current_book_file != book_name(kBooks)) state.SkipWithError("did not switch book");
}
BENCHMARK(BM_FindLastMarkAndGo)->Unit(benchmark::kMillisecond);

// The floor: each of the 70 files opened, read with one read, closed.
void BM_ReadMarkFilesOneReadEach(benchmark::State& state) {
  std::vector<unsigned char> buffer(1 << 20);
  for (auto _ : state) {
    std::size_t total = 0;
    for (const auto& path : library().mark_files()) {
      int fd = ::open(path.c_str(), O_RDONLY);
      ssize_t n = ::read(fd, buffer.data(), buffer.size());
      ::close(fd);
      total += static_cast<std::size_t>(n);
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_ReadMarkFilesOneReadEach)->Unit(benchmark::kMillisecond);

}  // namespace
