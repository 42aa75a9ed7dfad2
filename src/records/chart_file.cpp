/*
 * Finds charts by name or start number and reads the file in two ways: page records through
 * pages_, index records through a descriptor that walk_index() opens for each walk. load() uses
 * the walk to turn a name into a start number, then load_at() checks that number against the page
 * it points to before it collects cells and markers. index_entries() shares the same walk.
 */
#include "records/chart_file.hpp"

#include <algorithm>
#include <cmath>

#include "os/posix_file.hpp"
#include "text/number_text.hpp"
#include "text/numbers.hpp"
#include "text/strings.hpp"
#include "text/upper.hpp"

namespace records {
namespace {

constexpr std::size_t kIndexBlockRecords = 4096;

}  // namespace

// Letter case is kept: "abc " gives "Vabc", "v12" stays as it is, and a blank name gives "V".
std::string chart_index_name(std::string_view name) {
  std::string n = text::rtrim(name);
  if (n.empty() || text::upper_char(static_cast<unsigned char>(n[0])) != 'V') n = "V" + n;
  return n;
}

ChartFile::ChartFile(const std::filesystem::path& path)
    : path_(path), pages_(path, page_record_size, os::RecordFile::Access::read) {}

void ChartFile::read_page(std::int64_t n, PageBuffer& page) const { pages_.read(n, page); }

template <typename Take>
bool ChartFile::walk_index(Take take) const {
  auto length = static_cast<std::uint64_t>(pages_.length());
  // The last index record: the file's length in 12-byte records, rounded; a part record at
  // the end reads as if filled with zeros.
  std::optional<std::int32_t> last =
      text::checked_int(static_cast<double>(length) / chart_index_record_size);
  if (!last || *last < 1) return false;
  os::FileDescriptor fd = os::open_file(path_, os::OpenMode::read);
  auto read_index = [&](std::int64_t first, std::int64_t count, std::vector<unsigned char>& out) {
    // Zeroed before the read, so the bytes a part record lacks stay 0.
    out.assign(static_cast<std::size_t>(count) * chart_index_record_size, 0);
    // Record numbers begin at 1, so record 1 lies at byte 0 and record 3 at byte 24.
    os::read_at(fd.get(), static_cast<off_t>((first - 1) * static_cast<std::int64_t>(chart_index_record_size)),
                        out.data(), out.size());
  };
  std::vector<unsigned char> block;
  read_index(*last, 1, block);
  float start = get_single(block.data());
  // The first index record: 0 counts as 1; one outside the file means there is no index.
  std::optional<std::int32_t> first = text::checked_int(std::floor(start));
  if (!first || *first < 0 || *first > *last) return false;
  std::int64_t from = std::max<std::int64_t>(1, *first);
  // An index of 5000 records takes two reads, of 4096 and 904 records.
  for (std::int64_t at = from; at <= *last; at += static_cast<std::int64_t>(kIndexBlockRecords)) {
    std::int64_t count = std::min<std::int64_t>(static_cast<std::int64_t>(kIndexBlockRecords), *last - at + 1);
    read_index(at, count, block);
    for (std::int64_t i = 0; i < count; ++i) {
      const unsigned char* record = block.data() + i * static_cast<std::int64_t>(chart_index_record_size);
      ChartIndexEntry entry{get_single(record), std::string(reinterpret_cast<const char*>(record + 4), 8)};
      // Stopping early gives true just as a full walk does: the result tells only whether there is
      // an index, so load() needs its own sign of a match.
      if (take(entry, at + i == *last)) return true;
    }
  }
  return true;
}

std::optional<std::vector<ChartIndexEntry>> ChartFile::index_entries() const {
  std::vector<ChartIndexEntry> entries;
  bool indexed = walk_index([&](ChartIndexEntry& entry, bool last) {
    if (!last) entries.push_back(std::move(entry));
    // Giving false keeps the walk going to the end of the file.
    return false;
  });
  if (!indexed) return std::nullopt;
  return entries;
}

ChartLookup ChartFile::load(std::string_view name, Chart& chart) const {
  chart = Chart{};
  const std::string upper_name = text::upper(text::rtrim(name));
  std::optional<float> start;
  // The first of several equal names wins. The result can be ignored because a missing index
  // leaves start empty, as an unmatched name does.
  walk_index([&](const ChartIndexEntry& entry, bool) {
    if (text::upper(text::rtrim(entry.name)) != upper_name) return false;
    start = entry.start;
    return true;
  });
  if (!start) return ChartLookup::not_listed;
  return load_at(*start, chart);
}

ChartLookup ChartFile::load_at(float start, Chart& chart) const {
  chart = Chart{};
  float first = start == 0 ? 1.0f : start;
  std::int64_t count = page_record_count();
  // The condition is negated as a whole so that NaN fails it too; 2.5 fails the floor test.
  if (!(first >= 1 && first <= static_cast<double>(count) && first == std::floor(first)))
    return ChartLookup::bad_start;
  chart.first_record = static_cast<std::int64_t>(first);
  PageBuffer page{};
  read_page(chart.first_record, page);
  ConstChartPage first_page(page);
  // Compared with first, not start: an entry of 0 needs a page that names itself 1.
  if (first_page.own_record() != first) return ChartLookup::bad_start;
  // Further pages: the whole part of the count, never more than the grid's cells, never past
  // the file; a count that is no number gives none.
  double extra = std::floor(first_page.extra_pages());
  // A count of 3 further pages gives 4, 500 gives 100 and -5 gives 0. Clamping comes before the
  // cast, which is undefined for a double outside the integer's range.
  std::int64_t pages = std::isnan(extra) ? 0 : static_cast<std::int64_t>(std::clamp(extra + 1, 0.0, double{chart_cells}));
  // A chart starting at record 8 of 10 keeps at most 3 pages.
  pages = std::min(pages, count - chart.first_record + 1);
  chart.pages.reserve(static_cast<std::size_t>(pages));
  for (std::int64_t k = 0; k < pages; ++k) {
    // The first page is already in the buffer from the check above.
    if (k > 0) read_page(chart.first_record + k, page);
    ConstChartPage p(page);
    chart.pages.push_back({p.cell_number(), p.marker_x(), p.marker_y()});
  }
  return ChartLookup::found;
}

}  // namespace records
