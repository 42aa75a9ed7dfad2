#include "batch/batch_run.hpp"

#include <algorithm>
#include <bit>
#include <csignal>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "batch/batch_books.hpp"
#include "batch/stdout_writer.hpp"
#include "batch/utf8_lines.hpp"
#include "os/directory.hpp"
#include "os/failure.hpp"
#include "records/page_scanner.hpp"
#include "scan/line_matcher.hpp"
#include "scan/ordered_work.hpp"
#include "text/cp850.hpp"
#include "text/strings.hpp"

namespace batch {
namespace {

constexpr std::size_t kNoBook = std::numeric_limits<std::size_t>::max();
// Each worker reads its pages 96 records (112 KB) at a time: a buffer that stays in the
// processor's own cache while the lines are matched.
constexpr std::size_t kReadSize = 96 * records::page_record_size;
// The largest blocks: output of a block is held until its turn, so --dump keeps its blocks
// small; a count holds nothing.
constexpr std::int64_t kMostPrintedBlockPages = 256;
// Found lines are few beside the pages they come from: --find's blocks may be larger, for fewer
// hand-overs, and still hold little (about 150 KB for a text on every tenth line).
constexpr std::int64_t kMostFoundBlockPages = 1024;
constexpr std::int64_t kMostCountedBlockPages = 16384;

// One block of one book's pages: a work item of the scan.
// Blocks of one book's pages, of one chapter each: a work item of the scan. Short chapters
// share an item, so that an item is about as large as the spread asks however the book is cut.
struct Item {
  std::size_t book;
  std::vector<scan::PageBlock> blocks;
};

// What one item found: the text to print, the lines that matched, or why its pages could not
// be read.
struct Slot {
  std::string text;
  std::int64_t lines = 0;
  std::string failure;
};

// Each worker's reading of the book in hand: one open file and one buffer for all its blocks.
struct Reader {
  std::size_t book = kNoBook;
  std::unique_ptr<records::PageScanner> pages;
};

struct Scan;
// What a scan does with each page of a block, on a worker: adds to the slot.
using PageAction = void (*)(const Scan& scan, std::size_t book, const scan::PageBlock& block,
                            std::int64_t p,
                            records::PageRecordBytes page, bool first_of_output, Slot& slot);

struct Scan {
  const std::vector<Book>& books;
  const scan::LineMatcher* matcher = nullptr;
  Utf8Lines utf8;
};

// How a scan is spread: the threads, and the pages of a block. A small scan stays on this thread;
// a large one gets a few blocks per thread, so that each hand-over (a thread woken on another
// processor) is worth its cost, but no block so large that its output weighs much.
struct Spread {
  unsigned threads = 1;
  std::int64_t block_pages = 256;
};

constexpr std::int64_t kBlocksPerThread = 4;
constexpr std::int64_t kFewestBlockPages = 64;

Spread spread_for(const std::vector<Book>& books, unsigned requested, std::int64_t most_block_pages) {
  std::int64_t pages = 0;
  for (const Book& book : books) pages += book.pages();
  Spread spread;
  spread.threads = requested != 0 ? requested : scan::threads_for_pages(pages);
  spread.block_pages = std::clamp(pages / (static_cast<std::int64_t>(spread.threads) * kBlocksPerThread),
                                  kFewestBlockPages, most_block_pages);
  return spread;
}

std::vector<Item> items_of(const std::vector<Book>& books, std::int64_t block_pages) {
  std::vector<Item> items;
  for (std::size_t b = 0; b < books.size(); ++b) {
    std::int64_t pages = 0;
    for (const scan::PageBlock& block : scan::page_blocks(books[b].chapters, block_pages)) {
      if (items.empty() || items.back().book != b || pages >= block_pages) {
        items.push_back({b, {}});
        pages = 0;
      }
      items.back().blocks.push_back(block);
      pages += block.last - block.first + 1;
    }
  }
  return items;
}

// Every page of the items, scanned on the threads; take(i, slot) on this thread, in order.
template <class Take>
void scan_items(const Scan& scan, const std::vector<Item>& items, unsigned threads,
                PageAction action, Take take) {
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(items.size(), 1)));
  std::vector<Slot> slots(scan::window_size(threads));
  std::vector<Reader> readers(std::max(threads, 1u));
  scan::run_ordered(
      items.size(), threads,
      [&](std::size_t i, unsigned worker) {
        const Item& item = items[i];
        Slot& slot = slots[i % slots.size()];
        slot.text.clear();
        slot.lines = 0;
        slot.failure.clear();
        try {
          Reader& reader = readers[worker];
          if (reader.book != item.book) {
            reader.book = kNoBook;
            reader.pages = std::make_unique<records::PageScanner>(scan.books[item.book].path,
                                                                  kReadSize);
            reader.book = item.book;
          }
          records::PageScanner& pages = *reader.pages;
          bool first_of_output = i == 0;
          for (const scan::PageBlock& block : item.blocks) {
            pages.start(block.first, block.last);
            while (pages.next()) {
              action(scan, item.book, block, pages.record(), pages.page(), first_of_output, slot);
              first_of_output = false;
            }
          }
        } catch (const os::Failure& failure) {
          slot.failure = failure.message().empty() ? os::failure_message(failure.number())
                                                   : failure.message();
        }
      },
      [&](std::size_t i) { return take(i, slots[i % slots.size()]); });
}

void append_number(std::string& out, std::int64_t n) { out += std::to_string(n); }

// --find: "FILE:CHAPTER:PAGE:LINE:TEXT" for each matching line.
void find_lines(const Scan& scan, std::size_t b, const scan::PageBlock& block, std::int64_t p,
                records::PageRecordBytes page, bool, Slot& slot) {
  scan::LineMask lines = scan.matcher->match_record(page);
  if (lines == 0) return;
  const Book& book = scan.books[b];
  slot.lines += scan::line_count(lines);
  const records::PageText text = records::page_text(page);
  for (scan::LineMask m = lines; m != 0; m &= m - 1) {
    const int k = std::countr_zero(m) + 1;
    slot.text += book.file;
    slot.text += ':';
    slot.text += book.chapter_labels.at(static_cast<std::size_t>(block.chapter - 1));
    slot.text += ':';
    append_number(slot.text, block.index_of(p));
    slot.text += ':';
    append_number(slot.text, k);
    slot.text += ':';
    scan.utf8.append_line(slot.text, text, k);
    slot.text += '\n';
  }
}

void count_lines(const Scan& scan, std::size_t, const scan::PageBlock&, std::int64_t,
                 records::PageRecordBytes page, bool, Slot& slot) {
  slot.lines += scan::line_count(scan.matcher->match_record(page));
}

// --dump: the page's 18 lines, after a form-feed line when a page came before.
void dump_page(const Scan& scan, std::size_t, const scan::PageBlock&, std::int64_t,
               records::PageRecordBytes page, bool first_of_output, Slot& slot) {
  if (!first_of_output) slot.text += "\f\n";
  const records::PageText text = records::page_text(page);
  for (int k = 1; k <= records::lines_per_page; ++k) {
    scan.utf8.append_line(slot.text, text, k);
    slot.text += '\n';
  }
}

// The books to read, opened; what cannot be opened is reported and left out.
std::vector<Book> open_books(os::Directory& directory, const std::vector<std::string>& files,
                             Messages& messages) {
  std::vector<Book> books;
  for (const std::string& file : files) {
    Book book;
    if (open_book(directory, file, book, messages)) books.push_back(std::move(book));
  }
  return books;
}

int status_of(bool found, const Messages& messages) {
  if (messages.any()) return error_status;
  return found ? found_status : nothing_found_status;
}

// The output's end: everything held written, a write failure reported.
void finish_output(StdoutWriter& out, Messages& messages) {
  out.flush();
  if (!out.failure().empty()) messages.error("standard output", out.failure());
}

// --find and --count: the matcher for the text typed in UTF-8. A character that code page 850
// lacks can stand in no book: such a text matches nothing.
std::optional<scan::LineMatcher> matcher_for(const std::string& typed) {
  std::optional<std::string> text = text::utf8_to_cp850_strict(typed);
  if (!text) return std::nullopt;
  return scan::LineMatcher(*text);
}

int run_find(const Command& command, std::vector<Book> books, unsigned threads,
             StdoutWriter& out, Messages& messages) {
  std::optional<scan::LineMatcher> matcher = matcher_for(command.text);
  if (!matcher) return status_of(false, messages);
  Scan scan{books, &*matcher, {}};
  const Spread spread = spread_for(books, threads, kMostFoundBlockPages);
  std::vector<Item> items = items_of(books, spread.block_pages);
  std::vector<bool> failed(books.size(), false);
  bool found = false;
  scan_items(scan, items, spread.threads, find_lines, [&](std::size_t i, Slot& slot) {
    const std::size_t b = items[i].book;
    if (failed[b]) return true;
    if (!slot.failure.empty()) {
      failed[b] = true;
      messages.error(books[b].file, slot.failure);
      return true;
    }
    if (slot.lines > 0) found = true;
    return out.write(slot.text);
  });
  finish_output(out, messages);
  return status_of(found, messages);
}

int run_count(const Command& command, std::vector<Book> books, unsigned threads,
              StdoutWriter& out, Messages& messages) {
  std::optional<scan::LineMatcher> matcher = matcher_for(command.text);
  Scan scan{books, matcher ? &*matcher : nullptr, {}};
  const Spread spread = spread_for(books, threads, kMostCountedBlockPages);
  std::vector<Item> items = matcher ? items_of(books, spread.block_pages) : std::vector<Item>{};
  std::vector<std::int64_t> counts(books.size(), 0);
  std::vector<bool> failed(books.size(), false);
  std::size_t printed = 0;  // the books whose counts are out
  bool found = false;
  // Prints the counts of the books before book `end`, those not out yet.
  auto print_through = [&](std::size_t end) {
    for (; printed < end; ++printed) {
      if (failed[printed]) continue;
      std::string line = books[printed].file + ":" + std::to_string(counts[printed]) + "\n";
      if (!out.write(line)) return false;
    }
    return true;
  };
  scan_items(scan, items, spread.threads, count_lines, [&](std::size_t i, Slot& slot) {
    const std::size_t b = items[i].book;
    if (!print_through(b)) return false;
    if (failed[b]) return true;
    if (!slot.failure.empty()) {
      failed[b] = true;
      messages.error(books[b].file, slot.failure);
      return true;
    }
    counts[b] += slot.lines;
    if (slot.lines > 0) found = true;
    return true;
  });
  if (out.usable()) print_through(books.size());
  finish_output(out, messages);
  return status_of(found, messages);
}

// The chapter the code names in the chapter list: the label itself (either case), or the
// number of a numbered chapter ("3" for "03"). 0 when none.
std::int32_t chapter_named(const Book& book, const std::string& code) {
  auto digits = [](std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
  };
  auto number = [](std::string_view s) {
    std::size_t z = s.find_first_not_of('0');
    return z == std::string_view::npos ? std::string_view("0") : s.substr(z);
  };
  const std::vector<std::string>& labels = book.chapter_labels;
  for (std::size_t i = 0; i < labels.size(); ++i)
    if (text::iequals(labels[i], code)) return static_cast<std::int32_t>(i + 1);
  if (!digits(code)) return 0;
  for (std::size_t i = 0; i < labels.size(); ++i)
    if (digits(labels[i]) && number(labels[i]) == number(code)) return static_cast<std::int32_t>(i + 1);
  return 0;
}

int run_dump(const Command& command, std::vector<Book> books, unsigned threads,
             StdoutWriter& out, Messages& messages) {
  if (books.empty()) return status_of(false, messages);
  Book& book = books.front();
  if (command.chapter) {
    std::int32_t chapter = chapter_named(book, *command.chapter);
    if (chapter == 0) {
      messages.error(book.file, "no chapter " + *command.chapter);
      return status_of(false, messages);
    }
    std::erase_if(book.chapters,
                  [&](const scan::ChapterPages& pages) { return pages.chapter != chapter; });
  }
  Scan scan{books, nullptr, {}};
  const Spread spread = spread_for(books, threads, kMostPrintedBlockPages);
  std::vector<Item> items = items_of(books, spread.block_pages);
  bool failed = false;
  scan_items(scan, items, spread.threads, dump_page, [&](std::size_t, Slot& slot) {
    if (!slot.failure.empty()) {
      messages.error(book.file, slot.failure);
      failed = true;
      return false;
    }
    return out.write(slot.text);
  });
  finish_output(out, messages);
  return status_of(!failed, messages);
}

int run_list(std::vector<Book> books, StdoutWriter& out, Messages& messages) {
  Utf8Lines utf8;
  for (const Book& book : books) {
    std::string line = book.file + '\t';
    utf8.append(line, reinterpret_cast<const unsigned char*>(book.title.data()), book.title.size());
    line += '\t' + std::to_string(book.chapter_labels.size()) + '\t' + std::to_string(book.pages()) +
            '\n';
    if (!out.write(line)) break;
  }
  finish_output(out, messages);
  return status_of(true, messages);
}

}  // namespace

int run(const Command& command, const std::filesystem::path& book_directory, std::ostream& err,
        const RunSettings& settings) {
  // A reader of the output that goes away ends the output (EPIPE), not the process.
  std::signal(SIGPIPE, SIG_IGN);
  Messages messages(err);
  std::error_code ec;
  if (!std::filesystem::exists(book_directory, ec)) {
    messages.error(book_directory.string(), "no such directory");
    return error_status;
  }
  if (!std::filesystem::is_directory(book_directory, ec)) {
    messages.error(book_directory.string(), "not a directory");
    return error_status;
  }
  os::Directory directory(book_directory);
  std::vector<std::string> files;
  try {
    files = select_books(directory, command.books, messages);
  } catch (const os::Failure& failure) {
    messages.error(book_directory.string(), failure.message().empty()
                                                ? os::failure_message(failure.number())
                                                : failure.message());
    return error_status;
  }
  std::vector<Book> books = open_books(directory, files, messages);
  StdoutWriter out(settings.output_fd);
  switch (command.kind) {
    case Kind::find: return run_find(command, std::move(books), settings.threads, out, messages);
    case Kind::count: return run_count(command, std::move(books), settings.threads, out, messages);
    case Kind::dump: return run_dump(command, std::move(books), settings.threads, out, messages);
    case Kind::list: return run_list(std::move(books), out, messages);
  }
  return error_status;
}

}  // namespace batch
