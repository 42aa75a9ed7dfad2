/*
 * Gathers what accompanies a book: comments, footnotes, and link targets from the hyperflag file
 * and index.hyp. The constructor opens the files that exist, collects valid targets in entries_,
 * drops repeated names and sorts the rest by page and line. After that, comment() and footnote()
 * fetch single records, and targets_on() hands out a page's targets and marks them placed.
 * note_unplaced() belongs after the last such call, since it reports whatever is still unmarked.
 * Entries hold record numbers, not names, so the target files stay open to be read again.
 */
#include "book_companions.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <span>
#include <utility>

#include "os/directory.hpp"
#include "os/record_file.hpp"
#include "page_source.hpp"
#include "text/cp850.hpp"
#include "text/strings.hpp"
#include "text/upper.hpp"

namespace bookc {

// A companion file of fixed-size records read a block at a time, for pages asked for mostly in
// order: record n (from 1), blank where the file holds none.
class RecordBlocks {
 public:
  static constexpr std::size_t block_records = 256;

  RecordBlocks(const std::filesystem::path& path, std::size_t record_size)
      : file_(path, record_size, os::RecordFile::Access::read),
        size_(record_size),
        block_(block_records * record_size) {}

  // The bytes of record n, or nothing beyond the end of the file.
  std::optional<std::span<const unsigned char>> record(std::int64_t n) {
    if (n < 1) return std::nullopt;
    // The block covers records first_ up to first_ + held_ - 1. A miss loads a new block that
    // starts at n itself: after record 1 of a long file, 2 to 256 come from memory and 257 reads
    // again. Going back before first_ also reads anew.
    if (n < first_ || n >= first_ + static_cast<std::int64_t>(held_)) {
      first_ = n;
      held_ = file_.read_records(n, block_);
    }
    // Near the end of the file fewer records come back, so the range is tested again after the
    // read.
    if (n >= first_ + static_cast<std::int64_t>(held_)) return std::nullopt;
    // The span points into block_ and holds good until a later call loads another block; callers
    // must copy the bytes before asking again.
    return std::span<const unsigned char>(block_).subspan(
        static_cast<std::size_t>(n - first_) * size_, size_);
  }

 private:
  os::RecordFile file_;
  std::size_t size_;
  std::vector<unsigned char> block_;
  std::int64_t first_ = 0;
  std::size_t held_ = 0;
};

namespace {

// Page records a target may name: more than any book holds, and within what a long holds.
constexpr std::int64_t kMostRecords = std::numeric_limits<std::int32_t>::max() / 2;

// A stored single that is a whole number from `low` to `high`.
std::optional<std::int64_t> whole(float value, std::int64_t low, std::int64_t high) {
  // NaN and infinity are ruled out first, because the cast below is undefined for them. The limits
  // are compared as floats: kMostRecords, 1073741823, becomes 1073741824 there, which the 32-bit
  // fields of an entry still hold.
  if (!std::isfinite(value) || value != std::floor(value) || value < static_cast<float>(low) ||
      value > static_cast<float>(high))
    return std::nullopt;
  return static_cast<std::int64_t>(value);
}

// Why a hyperflag's name cannot be written after @target; nothing when it can.
std::optional<std::string> name_problem(std::string_view name) {
  // Filled by plain_text and then dropped; what counts is whether the name can be converted.
  std::string utf8;
  if (name.empty()) return "it has no name";
  if (name.find(']') != std::string_view::npos) return "its name holds \"]\"";
  if (!plain_text(name, utf8)) return "its name holds a character no source line gives";
  return std::nullopt;
}

}  // namespace

BookCompanions::BookCompanions(const std::filesystem::path& dir, std::string_view book_file,
                               SourceNotes& notes)
    : book_file_(book_file), notes_(notes) {
  os::Directory directory(dir);
  std::string cmt = records::companion_name(book_file, "CMT");
  std::string fot = records::companion_name(book_file, "FOT");
  flags_name_ = records::companion_name(book_file, "HRK");
  // A file that does not exist leaves its pointer null, and comment() and footnote() then return
  // blank records.
  if (directory.file_exists(cmt))
    comments_ =
        std::make_unique<RecordBlocks>(directory.resolve_inside(cmt), records::page_record_size);
  if (directory.file_exists(fot))
    footnotes_ = std::make_unique<RecordBlocks>(directory.resolve_inside(fot),
                                                records::footnote_record_size);
  if (directory.file_exists(flags_name_))
    read_flags(directory.resolve_inside(flags_name_), flags_name_);
  if (directory.file_exists("index.hyp")) read_index(directory.resolve_inside("index.hyp"));
  // This must come before the sort: the entries are still in file order, which decides which of
  // several equal names is the first.
  drop_repeated_names();
  // targets_on() searches by page and depends on this order. Being stable, the sort leaves targets
  // on the same line in file order, with hyperflags before numbered targets.
  std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    return std::tie(a.page_record, a.line) < std::tie(b.page_record, b.line);
  });
}

BookCompanions::~BookCompanions() = default;

void BookCompanions::read_flags(const std::filesystem::path& path, const std::string& file) {
  // Kept as a member because record_of() reads names from it long after this loop.
  flags_ = std::make_unique<os::RecordFile>(path, records::location_record_size,
                                            os::RecordFile::Access::read);
  records::LocationReader reader(*flags_);
  while (reader.next()) {
    records::ConstLocationRecord flag = reader.record();
    std::string at = file + " record " + std::to_string(reader.number());
    // A hyperflag of another book is reported, whereas read_index() passes over foreign records
    // without a note.
    if (!text::iequals(flag.book_file(), book_file_)) {
      notes_.add(at + " is a hyperflag of " + text::cp850_to_utf8(flag.book_file()) +
                 ": not carried");
      continue;
    }
    std::string name(records::trim_blanks(flag.name_raw()));
    if (auto problem = name_problem(name)) {
      notes_.add(at + ": " + *problem + ": not carried");
      continue;
    }
    // The fields are stored as floats, so a fraction, a NaN or a line outside 1 to lines_per_page
    // has to be refused before the values are narrowed.
    auto page = whole(flag.page_record(), 1, kMostRecords);
    auto line = whole(flag.line_marker(), 1, records::lines_per_page);
    if (!page || !line) {
      notes_.add(at + " (" + text::cp850_to_utf8(name) +
                 ") points to no line of a page: not carried");
      continue;
    }
    entries_.push_back({static_cast<std::int32_t>(*page), static_cast<std::int32_t>(*line),
                        reader.number(), false});
  }
}

void BookCompanions::read_index(const std::filesystem::path& path) {
  index_ = std::make_unique<os::RecordFile>(path, records::location_record_size,
                                            os::RecordFile::Access::read);
  records::LocationReader reader(*index_);
  constexpr std::int64_t max_number = 100000;
  while (reader.next()) {
    records::ConstLocationRecord target = reader.record();
    // Records of other books are theirs; an empty record of this book is no target.
    if (!text::iequals(target.book_file(), book_file_) || target.line_marker() == 0) continue;
    std::string at = "index.hyp record " + std::to_string(reader.number());
    auto page = whole(target.page_record(), 1, kMostRecords);
    auto line = whole(target.line_marker(), 1, records::lines_per_page);
    // The record's position in index.hyp is the number of the target, so record 100001 is refused
    // even if it points to a proper line.
    if (reader.number() > max_number) {
      notes_.add(at + ": numbered targets run to " + std::to_string(max_number) + ": not carried");
    } else if (!page || !line) {
      notes_.add(at + " points to no line of a page: not carried");
    } else {
      entries_.push_back({static_cast<std::int32_t>(*page), static_cast<std::int32_t>(*line),
                          reader.number(), true});
    }
  }
}

// The reader follows a named link to the first hyperflag of that name (any letter case): a
// later one of the same name is never reached, and a source holds each name once.
void BookCompanions::drop_repeated_names() {
  // Sorting pairs of hash and entry index puts equal names side by side, the earlier entry first.
  // Names are read again from the file when needed and are not all held in memory.
  std::vector<std::pair<std::size_t, std::size_t>> hashes;  // hash of the upper-case name, entry
  auto upper_name = [this](const Entry& entry) {
    records::LocationBuffer record = record_of(entry);
    return text::upper(
        std::string(records::trim_blanks(records::ConstLocationRecord(record).name_raw())));
  };
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (!entries_[i].numbered)
      hashes.emplace_back(std::hash<std::string>{}(upper_name(entries_[i])), i);
  std::sort(hashes.begin(), hashes.end());
  std::vector<bool> dropped(entries_.size(), false);
  for (std::size_t i = 0; i < hashes.size(); ++i) {
    // Different names can share a hash, so the names themselves are compared, and a mismatch moves
    // on to the next candidate instead of ending the run. If entries 2, 5 and 9 have one name, 2
    // drops both others; 5 is then skipped as already dropped, so each note cites the entry that
    // stays.
    for (std::size_t j = i + 1; j < hashes.size() && hashes[j].first == hashes[i].first; ++j) {
      const Entry& first = entries_[hashes[i].second];
      const Entry& later = entries_[hashes[j].second];
      if (dropped[hashes[i].second] || dropped[hashes[j].second] ||
          upper_name(first) != upper_name(later))
        continue;
      dropped[hashes[j].second] = true;
      notes_.add(where(later) + " names " + text::cp850_to_utf8(upper_name(later)) + " as " +
                 where(first) + " does, which the reader finds first: not carried");
    }
  }
  // Closes the gaps in place and keeps the order; kept cannot overtake i, so no entry is
  // overwritten before it has been looked at.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (!dropped[i]) entries_[kept++] = entries_[i];
  entries_.resize(kept);
}

// The numbered flag picks the file. An entry exists only if that file was opened, so the pointer
// chosen here is not null.
records::LocationBuffer BookCompanions::record_of(const Entry& entry) const {
  records::LocationBuffer record{};
  (entry.numbered ? index_ : flags_)->read(entry.record_number, record);
  return record;
}

std::string BookCompanions::where(const Entry& entry) const {
  return (entry.numbered ? std::string("index.hyp") : flags_name_) + " record " +
         std::to_string(entry.record_number);
}

records::PageBuffer BookCompanions::comment(std::int64_t page_record) {
  // Starts as a page with cleared lines, which is what the caller gets without a comment file or
  // past its end. The copy checks no bounds, so PageBuffer must hold at least page_record_size
  // bytes.
  records::PageBuffer page{};
  records::PageRecord(page).clear_lines();
  if (comments_)
    if (auto bytes = comments_->record(page_record))
      std::copy(bytes->begin(), bytes->end(), page.begin());
  return page;
}

records::FootnoteBuffer BookCompanions::footnote(std::int64_t page_index) {
  // The same pattern as comment(), but counted by page index: number 1 is the first footnote
  // record, and 0 or less gives the blank one.
  records::FootnoteBuffer note = records::blank_footnote();
  if (footnotes_)
    if (auto bytes = footnotes_->record(page_index))
      std::copy(bytes->begin(), bytes->end(), note.begin());
  return note;
}

std::vector<BookCompanions::Target> BookCompanions::targets_on(std::int64_t page_record) {
  std::vector<Target> targets;
  // Finds the first entry of the page by binary search and walks on while the page stays the same.
  // With entries on pages 3, 5, 5 and 9, page 5 gives the middle two in line order and page 4
  // gives none.
  auto first = std::lower_bound(
      entries_.begin(), entries_.end(), page_record,
      [](const Entry& entry, std::int64_t page) { return entry.page_record < page; });
  for (auto it = first; it != entries_.end() && it->page_record == page_record; ++it) {
    it->placed = true;
    Target target;
    target.record = record_of(*it);
    records::ConstLocationRecord record(target.record);
    // A target gets either a number or a name, depending on the file it came from.
    if (it->numbered)
      target.number = static_cast<std::int32_t>(it->record_number);
    else
      target.name = std::string(records::trim_blanks(record.name_raw()));
    target.line = it->line;
    target.where = where(*it);
    targets.push_back(std::move(target));
  }
  return targets;
}

void BookCompanions::note_unplaced() {
  // An entry is unmarked when targets_on() was not called for its page. Run too early, this would
  // report targets whose pages are still to come.
  for (const Entry& entry : entries_)
    if (!entry.placed)
      notes_.add(where(entry) + " points to page record " + std::to_string(entry.page_record) +
                 ", which no chapter of the book holds: not carried");
}

}  // namespace bookc
