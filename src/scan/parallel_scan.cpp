#include "scan/parallel_scan.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "os/failure.hpp"
#include "records/chapter_walk.hpp"
#include "records/page_scanner.hpp"

namespace scan {
namespace {

// Blocks of a few per thread: each hand-over (a thread woken on another processor) is worth its
// cost, and a stop ends within one; never fewer than 256 pages (300 KB) nor more than 4,096.
constexpr std::int64_t kBlocksPerThread = 4;
constexpr std::int64_t kFewestBlockPages = 256, kMostBlockPages = 4096;
// The records of the first 32 matching pages of a block are kept with it (38 KB); the calling
// thread reads any others itself when it comes to them, so a text on every page costs no more
// memory than a rare one.
constexpr std::size_t kKeptPages = 32;
// The pages without a match told of at once.
constexpr std::int64_t kRunPages = 16;
// Each worker reads 96 records (112 KB) at a time, a buffer that stays in its processor's cache.
constexpr std::size_t kReadSize = 96 * records::page_record_size;


}  // namespace

// Each worker's reading of the book in hand: one open file and one buffer for all its blocks.
struct ParallelScan::Reader {
  std::size_t book = static_cast<std::size_t>(-1);
  std::unique_ptr<records::PageScanner> pages;
};

ParallelScan::ParallelScan(std::vector<ScanTarget> books, const LineMatcher& matcher,
                           unsigned threads)
    : matcher_(matcher) {
  std::int64_t total_pages = 0;
  for (ScanTarget& target : books) {
    Plan plan;
    plan.target = std::move(target);
    try {
      records::BookFile file(plan.target.path);
      records::DirectoryBuffer record{};
      if (plan.target.chapter_count < 0) {
        file.read_trailer(record);
        const records::ConstTrailerRecord trailer(record);
        plan.target.chapter_base = trailer.chapter_base();
        plan.target.chapter_count = records::bounded_chapter_count(trailer, file.length());
      }
      records::ChapterWalk walk(file, plan.target.chapter_base, plan.target.chapter_count, record,
                                records::ChapterWalk::BeforeFile::failure);
      walk.start_at(plan.target.first_chapter);
      while (walk.next()) {
        Chapter chapter;
        chapter.record = record;
        const std::int64_t first_page_before = walk.chapter().first_page_before();
        chapter.listed_pages = walk.pages().count();
        // A damaged chapter that would begin before the first record has no pages.
        const std::int64_t pages = first_page_before + 1 < 1 ? 0 : chapter.listed_pages;
        chapter.pages = {walk.position(), first_page_before, pages};
        total_pages += pages;
        plan.chapters.push_back(chapter);
      }
    } catch (const os::Failure&) {
      plan.failure = std::current_exception();
    }
    plans_.push_back(std::move(plan));
  }

  if (threads == 0) threads = threads_for_pages(total_pages);
  const std::int64_t block_pages =
      std::clamp(total_pages / (static_cast<std::int64_t>(std::max(threads, 1u)) * kBlocksPerThread),
                 kFewestBlockPages, kMostBlockPages);
  // The items: each book's blocks, short chapters sharing an item.
  for (std::size_t b = 0; b < plans_.size(); ++b) {
    Plan& plan = plans_[b];
    plan.first_item = items_.size();
    std::vector<ChapterPages> chapters;
    for (const Chapter& chapter : plan.chapters) chapters.push_back(chapter.pages);
    std::int64_t pages = 0;
    for (const PageBlock& block : page_blocks(chapters, block_pages)) {
      if (items_.size() == plan.first_item || pages >= block_pages) {
        items_.push_back({b, {}});
        pages = 0;
      }
      items_.back().blocks.push_back(block);
      pages += block.last - block.first + 1;
    }
    plan.end_item = items_.size();
  }

  results_.resize(window_size(threads));
  readers_.resize(std::max(threads, 1u));
  for (auto& reader : readers_) reader = std::make_unique<Reader>();
  ordered_ = std::make_unique<OrderedWork>(
      items_.size(), threads, [this](std::size_t item, unsigned worker) { work(item, worker); });
}

ParallelScan::~ParallelScan() { stop(); }

void ParallelScan::stop() {
  if (ordered_) ordered_->stop();
}

void ParallelScan::work(std::size_t i, unsigned worker) {
  const Item& item = items_[i];
  Result& result = results_[i % results_.size()];
  result.lines.clear();
  result.matched_pages.clear();
  Reader& reader = *readers_[worker];
  if (reader.book != item.book) {
    reader.book = static_cast<std::size_t>(-1);
    reader.pages = std::make_unique<records::PageScanner>(plans_[item.book].target.path, kReadSize);
    reader.book = item.book;
  }
  records::PageScanner& pages = *reader.pages;
  for (const PageBlock& block : item.blocks) {
    pages.start(block.first, block.last);
    while (pages.next()) {
      const LineMask lines = matcher_.match(pages.lines());
      result.lines.push_back(lines);
      if (lines != 0 && result.matched_pages.size() < kKeptPages * records::page_record_size)
        result.matched_pages.insert(result.matched_pages.end(), pages.page().begin(),
                                    pages.page().end());
    }
  }
}

ParallelScan::Result& ParallelScan::take(std::size_t item) {
  if (holding_) {
    ordered_->release(next_item_ - 1);
    holding_ = false;
  }
  try {
    for (; next_item_ < item; ++next_item_) {
      ordered_->wait(next_item_);
      ordered_->release(next_item_);
    }
    ordered_->wait(item);
  } catch (...) {
    broken_ = true;
    throw;
  }
  holding_ = true;
  next_item_ = item + 1;
  return results_[item % results_.size()];
}

const records::PageBuffer& ParallelScan::read_page(const Plan& plan, std::int64_t p) {
  if (!own_file_ || own_book_ != &plan) {
    own_file_ = std::make_unique<records::BookFile>(plan.target.path);
    own_book_ = &plan;
  }
  own_file_->read_page_record(p, own_page_);
  return own_page_;
}

ScanEnd ParallelScan::run(std::size_t book, records::DirectoryBuffer& chapter_record,
                          ScanSink& sink) {
  const Plan& plan = plans_.at(book);
  if (broken_ || book + 1 < next_book_) {
    // After a failure the workers are gone (and a book is scanned once): the book is read here.
    ParallelScan alone({plan.target}, matcher_, 1);
    return alone.run(0, chapter_record, sink);
  }
  next_book_ = book + 1;
  std::size_t item = plan.first_item;
  const Result* result = nullptr;
  std::size_t line_at = 0, page_at = 0;
  // With workers, pages without a match are told of a run at a time, a run ending at a match,
  // after 16 pages, at the end of a block and at the end of a chapter: the event loop has its
  // turn every few pages, as it has when the pages are read here, while the pages cost this
  // thread a sixteenth of what they did.
  const bool in_runs = ordered_->threads() > 1;
  const bool wants_records = sink.wants_page_records();
  std::int64_t run_first = 0;  // the first page of the run in hand; 0 for none
  std::int64_t stopped_at = 0;
  for (const Chapter& chapter : plan.chapters) {
    chapter_record = chapter.record;
    sink.begin_chapter(chapter.pages.chapter, records::ConstChapterRecord(chapter_record),
                       chapter.listed_pages);
    const std::int64_t first_page_before = chapter.pages.first_page_before;
    auto tell_run = [&](std::int64_t last) {
      if (run_first == 0) return true;
      const std::int64_t first = run_first;
      run_first = 0;
      return sink.pages_without_match(first, last, first - first_page_before, stopped_at);
    };
    for (std::int64_t p = first_page_before + 1; p <= first_page_before + chapter.pages.pages;
         ++p) {
      if (!in_runs && !sink.before_page(p, p - first_page_before)) return {true, p};
      if (result == nullptr || line_at == result->lines.size()) {
        if (!tell_run(p - 1)) return {true, stopped_at};
        result = &take(item++);
        line_at = page_at = 0;
      }
      const LineMask lines = result->lines[line_at++];
      const unsigned char* bytes = unkept_page.data();
      if (lines != 0) {
        if (page_at < result->matched_pages.size()) {
          bytes = result->matched_pages.data() + page_at;
          page_at += records::page_record_size;
        } else if (wants_records) {
          bytes = read_page(plan, p).data();
        }
      } else if (in_runs) {
        if (run_first == 0) run_first = p;
        if (p - run_first + 1 == kRunPages && !tell_run(p)) return {true, stopped_at};
        continue;
      }
      if (in_runs) {
        if (!tell_run(p - 1)) return {true, stopped_at};
        if (!sink.before_page(p, p - first_page_before)) return {true, p};
      }
      if (!sink.page_matched(p, records::PageRecordBytes(bytes, records::page_record_size), lines))
        return {true, p};
    }
    if (!tell_run(first_page_before + chapter.pages.pages)) return {true, stopped_at};
  }
  if (plan.failure) std::rethrow_exception(plan.failure);
  return {};
}

}  // namespace scan
