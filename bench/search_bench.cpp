// The search's inner loop: the line matcher on one page (with and without a hit, short and long
// texts, and a text whose bytes are everywhere), the page scanner reading a dictionary-sized
// book (76,000 pages, 91 MB, written once per run into a temporary directory), both together
// counting the lines that hold a word, as Word Line Count does, and the book scan (chapter by
// chapter, with a sink) doing the same without a screen.
//
// bench/search_vs_grep.sh runs one more benchmark, SearchVsGrep, which is there only when
// READER_SEARCH_DIR names a directory: it writes the book (DATA.BIG) and its text as plain lines
// (DATA.TXT, trailing blanks removed) there, once, and counts the lines that hold
// READER_SEARCH_WORD (default "stone") in the book; the counter "lines" is that count.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench_support.hpp"
#include "records/book_records.hpp"
#include "records/book_writer.hpp"
#include "records/page_scanner.hpp"
#include "scan/book_scan.hpp"
#include "scan/line_matcher.hpp"

namespace {

constexpr std::int32_t kBookPages = 76'000;
constexpr int kChapters = 26;

// Dictionary-like text: entries of a head word, a part of speech and a definition of common
// words, wrapped to 60 columns with the following lines indented; now and then a word with
// accented letters (code page 850). The same text on every run and every machine.
class DictionaryText {
 public:
  explicit DictionaryText(std::uint64_t seed) : state_(seed) {}

  // The next line, at most 60 characters.
  std::string next_line(char chapter_letter) {
    if (pending_.empty()) make_entry(chapter_letter);
    std::string line = std::move(pending_.front());
    pending_.erase(pending_.begin());
    return line;
  }

 private:
  std::uint64_t next() {  // xorshift64*
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 2685821657736338717ull;
  }
  std::size_t pick(std::size_t n) { return static_cast<std::size_t>((next() >> 33) % n); }

  static std::vector<std::string_view> split(std::string_view list) {
    std::vector<std::string_view> out;
    for (std::size_t at = 0; at < list.size();) {
      std::size_t end = std::min(list.find(' ', at), list.size());
      out.push_back(list.substr(at, end - at));
      at = end + 1;
    }
    return out;
  }

  void make_entry(char letter) {
    static const std::vector<std::string_view> syllables = split(
        "an ber con de en fal gor har in ing ly ment ness or per ra ri sion ta ter tion ul ver "
        "ward y");
    static const std::vector<std::string_view> parts = {"(n.)", "(v.)", "(adj.)", "(adv.)",
                                                        "(n. pl.)"};
    static const std::vector<std::string_view> words = split(
        "the of a to in that is for with as by on or which from an be one used made having being "
        "something person place state act quality kind form part small large old water river "
        "stone bridge town market bell light house field wood iron horse ship law church king "
        "land body hand head line power time sound colour plant animal bird tree leaf fruit "
        "bread salt gold silver cloth thread measure number weight music voice letter word book "
        "page especially usually formerly chiefly any several various esp.");
    // Words with accented letters, used less often (code page 850 bytes in octal: \202 is é).
    static const std::vector<std::string_view> accented = split(
        "caf\202 na\213ve fa\207ade r\202sum\202 \201ber se\244or sm\224rg\206sbord "
        "\202lite pi\204ta");

    std::string entry(1, letter);
    for (std::size_t n = 1 + pick(3); n > 0; --n) entry += syllables[pick(syllables.size())];
    entry += ' ';
    entry += parts[pick(parts.size())];
    std::size_t definition = 6 + pick(40);
    for (std::size_t i = 0; i < definition; ++i) {
      entry += ' ';
      entry += pick(100) == 0 ? accented[pick(accented.size())] : words[pick(words.size())];
      if (pick(12) == 0) entry += pick(2) == 0 ? ";" : ",";
    }
    entry += '.';
    // Wrapped at blanks: 60 columns on the first line, 56 after an indent of 4 on the others.
    std::string_view rest = entry;
    std::size_t room = records::line_width;
    std::string indent;
    while (!rest.empty()) {
      std::size_t cut = rest.size();
      if (cut > room) {
        cut = rest.rfind(' ', room);
        if (cut == std::string_view::npos || cut == 0) cut = room;
      }
      pending_.push_back(indent + std::string(rest.substr(0, cut)));
      rest.remove_prefix(cut);
      while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
      indent = "    ";
      room = records::line_width - indent.size();
    }
  }

  std::uint64_t state_;
  std::vector<std::string> pending_;
};

// A page of the dictionary text.
records::PageBuffer dictionary_page(DictionaryText& text, char letter) {
  std::vector<std::string> lines;
  for (int k = 0; k < records::lines_per_page; ++k) lines.push_back(text.next_line(letter));
  return records::make_page(lines);
}

void write_dictionary_book(const std::filesystem::path& path, std::int32_t pages) {
  records::BookIdentity identity;
  identity.file_name = path.filename().string();
  identity.title_line = "ZEB(c) Search bench 0626";
  identity.book_title = "A Large Dictionary";
  records::BookWriter writer(path, identity, kChapters);
  DictionaryText text(20260626);
  for (int c = 0; c < kChapters; ++c) {
    const char letter = static_cast<char>('a' + c);
    writer.begin_chapter(std::string("Letter ") + static_cast<char>('A' + c));
    std::int32_t in_chapter = pages / kChapters + (c < pages % kChapters ? 1 : 0);
    for (std::int32_t p = 0; p < in_chapter; ++p) writer.add_page(dictionary_page(text, letter));
  }
  writer.finish();
}

// The page records of a book's pages, from its trailer.
struct PageRange {
  std::int64_t first = 0, last = 0;
};
PageRange page_range(const std::filesystem::path& path) {
  records::BookFile file(path);
  records::DirectoryBuffer buffer{};
  file.read_trailer(buffer);
  records::ConstTrailerRecord trailer(buffer);
  return {trailer.page_base() + 1,
          static_cast<std::int64_t>(trailer.page_base()) + trailer.total_pages()};
}

// The lines of the book that hold `word`, the way Word Line Count counts them.
std::int64_t count_lines(records::PageScanner& scanner, const scan::LineMatcher& matcher,
                         PageRange range) {
  std::int64_t lines = 0;
  scanner.start(range.first, range.last);
  while (scanner.next()) lines += scan::line_count(matcher.match(scanner.lines()));
  return lines;
}

// The large book, written on first use and removed at the end of the run.
class LargeBook {
 public:
  static const LargeBook& get() {
    static LargeBook book;
    return book;
  }
  const std::filesystem::path& path() const { return path_; }
  PageRange range() const { return range_; }

 private:
  LargeBook() : path_(dir_.path() / "DATA.BIG") {
    write_dictionary_book(path_, kBookPages);
    range_ = page_range(path_);
  }
  bench_support::TempDir dir_{"search-bench"};
  std::filesystem::path path_;
  PageRange range_;
};

// ---------------------------------------------------------------------------------------------
// The matcher on one page.

enum class Text { short_hit, short_miss, long_hit, long_miss, common_byte, blank_word };

using Instructions = scan::LineMatcher::Instructions;

void BM_MatchPage(benchmark::State& state, Text which, Instructions instructions) {
  DictionaryText text(7);
  for (int i = 0; i < 40; ++i) text.next_line('s');
  const records::PageBuffer page = dictionary_page(text, 's');
  const std::string line9(records::ConstPageRecord(page).line(9));
  std::string wanted;
  switch (which) {
    case Text::short_hit:
      wanted = "STONE";
      break;
    case Text::short_miss:
      wanted = "QUIZ";
      break;
    case Text::long_hit:
      wanted = line9.substr(4, 40);
      break;
    case Text::long_miss:
      wanted = line9.substr(4, 39) + "#";
      break;
    case Text::common_byte:
      wanted = "E";
      break;
    case Text::blank_word:
      wanted = " THE ";
      break;
  }
  const scan::LineMatcher matcher(wanted, instructions);
  const records::PageRecordBytes record(page);
  scan::LineMask lines = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(record.data());
    lines = matcher.match_record(record);
    benchmark::DoNotOptimize(lines);
  }
  state.counters["lines"] = scan::line_count(lines);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(records::page_text_size));
}
BENCHMARK_CAPTURE(BM_MatchPage, short_hit, Text::short_hit, Instructions::widest);
BENCHMARK_CAPTURE(BM_MatchPage, short_miss, Text::short_miss, Instructions::widest);
BENCHMARK_CAPTURE(BM_MatchPage, long_hit, Text::long_hit, Instructions::widest);
BENCHMARK_CAPTURE(BM_MatchPage, long_miss, Text::long_miss, Instructions::widest);
BENCHMARK_CAPTURE(BM_MatchPage, common_byte, Text::common_byte, Instructions::widest);
BENCHMARK_CAPTURE(BM_MatchPage, blank_word, Text::blank_word, Instructions::widest);
// The same on the instructions every processor has.
BENCHMARK_CAPTURE(BM_MatchPage, short_hit_base, Text::short_hit, Instructions::base);
BENCHMARK_CAPTURE(BM_MatchPage, short_miss_base, Text::short_miss, Instructions::base);
BENCHMARK_CAPTURE(BM_MatchPage, long_hit_base, Text::long_hit, Instructions::base);
BENCHMARK_CAPTURE(BM_MatchPage, long_miss_base, Text::long_miss, Instructions::base);
BENCHMARK_CAPTURE(BM_MatchPage, common_byte_base, Text::common_byte, Instructions::base);
BENCHMARK_CAPTURE(BM_MatchPage, blank_word_base, Text::blank_word, Instructions::base);

// ---------------------------------------------------------------------------------------------
// The large book: reading it, and reading it while counting lines.

void BM_ScanBook(benchmark::State& state) {
  const LargeBook& book = LargeBook::get();
  records::PageScanner scanner(book.path(), static_cast<std::size_t>(state.range(0)) * 1024);
  unsigned sum = 0;
  for (auto _ : state) {
    scanner.start(book.range().first, book.range().last);
    while (scanner.next()) sum += scanner.page()[500];
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * (book.range().last - book.range().first + 1) *
                          static_cast<std::int64_t>(records::page_record_size));
}
BENCHMARK(BM_ScanBook)->Arg(64)->Arg(450)->Arg(2048)->Unit(benchmark::kMillisecond);

void BM_CountLinesInBook(benchmark::State& state, const char* word) {
  const LargeBook& book = LargeBook::get();
  records::PageScanner scanner(book.path());
  const scan::LineMatcher matcher(word);
  std::int64_t lines = 0;
  for (auto _ : state) {
    lines = count_lines(scanner, matcher, book.range());
    benchmark::DoNotOptimize(lines);
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.SetBytesProcessed(state.iterations() * (book.range().last - book.range().first + 1) *
                          static_cast<std::int64_t>(records::page_record_size));
}
BENCHMARK_CAPTURE(BM_CountLinesInBook, stone, "STONE")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CountLinesInBook, quiz, "QUIZ")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CountLinesInBook, the, " THE ")->Unit(benchmark::kMillisecond);

// The book scan with a sink that only counts: the search's engine as the screen's search and
// the batch commands run it, without a screen.
class LineCounter final : public scan::ScanSink {
 public:
  void begin_chapter(int, const records::ConstChapterRecord&, std::int64_t) override {}
  bool before_page(std::int64_t, std::int64_t) override { return true; }
  bool page_matched(std::int64_t, records::PageRecordBytes, scan::LineMask lines) override {
    count += scan::line_count(lines);
    return true;
  }
  std::int64_t count = 0;
};

void BM_BookScan(benchmark::State& state, const char* word) {
  const LargeBook& book = LargeBook::get();
  records::DirectoryBuffer record{};
  records::BookFile file(book.path());
  file.read_trailer(record);
  const records::ConstTrailerRecord trailer(record);
  const std::int64_t chapter_base = trailer.chapter_base();
  const std::int32_t chapters = records::bounded_chapter_count(trailer, file.length());
  scan::BookScan scan(book.path(), chapter_base, chapters, record);
  const scan::LineMatcher matcher(word);
  std::int64_t lines = 0;
  for (auto _ : state) {
    LineCounter counter;
    scan.run(1, matcher, counter);
    lines = counter.count;
    benchmark::DoNotOptimize(lines);
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.SetBytesProcessed(state.iterations() * (book.range().last - book.range().first + 1) *
                          static_cast<std::int64_t>(records::page_record_size));
}
BENCHMARK_CAPTURE(BM_BookScan, stone, "STONE")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BookScan, quiz, "QUIZ")->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------
// For bench/search_vs_grep.sh.

void write_plain_text(const std::filesystem::path& book, const std::filesystem::path& out_path) {
  records::PageScanner scanner(book);
  const PageRange range = page_range(book);
  std::ofstream out(out_path, std::ios::binary | std::ios::trunc);
  std::string chunk;
  scanner.start(range.first, range.last);
  while (scanner.next()) {
    const records::PageText text = scanner.lines();
    for (std::size_t at = 0; at < text.size(); at += records::line_width) {
      std::string_view line(reinterpret_cast<const char*>(text.data()) + at, records::line_width);
      while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
      chunk.append(line);
      chunk += '\n';
    }
    if (chunk.size() > (1 << 20)) {
      out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      chunk.clear();
    }
  }
  out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  if (!out) throw std::runtime_error("cannot write " + out_path.string());
}

void BM_SearchVsGrep(benchmark::State& state, std::filesystem::path dir, std::string word) {
  const std::filesystem::path book = dir / "DATA.BIG", plain = dir / "DATA.TXT";
  if (!std::filesystem::exists(book)) write_dictionary_book(book, kBookPages);
  if (!std::filesystem::exists(plain)) write_plain_text(book, plain);
  std::int64_t lines = 0;
  for (auto _ : state) {
    // What a search does: open the book, read its pages, match each one.
    records::PageScanner scanner(book);
    lines = count_lines(scanner, scan::LineMatcher(word), page_range(book));
    benchmark::DoNotOptimize(lines);
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(std::filesystem::file_size(book)));
}

const bool search_vs_grep_registered = [] {
  const char* dir = std::getenv("READER_SEARCH_DIR");
  if (dir == nullptr || *dir == '\0') return false;
  const char* word = std::getenv("READER_SEARCH_WORD");
  benchmark::RegisterBenchmark("SearchVsGrep", BM_SearchVsGrep, std::filesystem::path(dir),
                               std::string(word != nullptr && *word != '\0' ? word : "stone"))
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  return true;
}();

}  // namespace
