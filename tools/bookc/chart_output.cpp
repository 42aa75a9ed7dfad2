#include "chart_output.hpp"

#include <cmath>
#include <map>

#include "os/directory.hpp"
#include "os/failure.hpp"
#include "os/replace_file.hpp"
#include "records/chart_file.hpp"
#include "source_parser.hpp"
#include "text/strings.hpp"
#include "text/upper.hpp"

namespace bookc {
namespace {

// The index's numbers are singles: past 2^24 a record number has no exact single, and the
// index could no longer be found. That is the index's first record for this many pages.
constexpr std::int64_t kMaxPages = ((std::int64_t{1} << 24) - 1) / 100;

std::string single(float v) {
  unsigned char bytes[4];
  records::put_single(bytes, v);
  return std::string(reinterpret_cast<const char*>(bytes), 4);
}

std::string index_name(std::string_view name) {
  std::string out(name.substr(0, 8));
  out.resize(8, ' ');
  return out;
}

}  // namespace

std::vector<records::PageBuffer> chart_pages(const SourceChart& chart, std::int64_t first_record,
                                             std::string_view owner) {
  std::vector<records::PageBuffer> pages;
  for (const SourceChartPage& source : chart.pages) {
    records::PageBuffer buffer{};
    records::PageRecord(buffer).clear_lines();
    records::ChartPage page(buffer);
    page.set_data_version(records::expected_data_version);
    if (pages.empty()) {
      page.set_own_record(static_cast<float>(first_record));
      page.set_extra_pages(static_cast<float>(chart.pages.size() - 1));
    }
    page.set_content_flag(-1);
    page.set_chart_title(chart.title);
    page.set_cell_number(static_cast<float>(records::chart_grid_size * source.row + source.column + 1));
    page.set_marker_x(static_cast<std::int16_t>(source.column));
    page.set_marker_y(static_cast<std::int16_t>(source.row));
    page.set_owner(owner);
    for (std::size_t k = 0; k < source.lines.size() && k < records::lines_per_page; ++k)
      page.set_line(static_cast<int>(k) + 1, source.lines[k]);
    page.set_chart_caption(source.caption);
    pages.push_back(buffer);
  }
  return pages;
}

ChartFileUpdate::ChartFileUpdate(const std::filesystem::path& dir, const BookSource& source,
                                 const std::string& source_label,
                                 std::vector<std::string>& errors)
    : source_(source), path_(os::Directory(dir).resolve_inside(records::chart_file_name)) {
  needed_ = !source.charts.empty();
  try {
    read_existing(source_label, errors);
  } catch (const os::Failure&) {
    // A book without charts has no business with a master.crt it cannot read.
    if (!source.charts.empty()) throw;
    needed_ = false;
    kept_.clear();
    entries_.clear();
  }
  std::int64_t next = 1;
  for (Kept& kept : kept_) {
    kept.first_record = next;
    next += kept.pages;
  }
  for (const SourceChart& chart : source.charts) {
    first_records_.push_back(next);
    next += static_cast<std::int64_t>(chart.pages.size());
  }
  page_count_ = next - 1;
  if (needed_ && page_count_ > kMaxPages)
    errors.push_back(path_.string() + ": would hold " + std::to_string(page_count_) +
                     " chart pages; its index can follow at most " + std::to_string(kMaxPages));
}

void ChartFileUpdate::read_existing(const std::string& source_label,
                                    std::vector<std::string>& errors) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path_, ec) || std::filesystem::file_size(path_, ec) == 0)
    return;
  records::ChartFile file(path_);
  std::optional<std::vector<records::ChartIndexEntry>> entries = file.index_entries();
  if (!entries) {
    if (!source_.charts.empty())
      errors.push_back(path_.string() +
                       ": holds no chart index at its end, so its charts cannot be kept; move it "
                       "away to write the charts of " + source_.file_name);
    return;
  }
  std::map<std::string, const SourceChart*> ours;
  for (const SourceChart& chart : source_.charts) ours[text::upper(chart.name)] = &chart;
  std::map<std::int64_t, std::size_t> kept_at;  // first record in the old file -> kept_
  records::PageBuffer page{};
  for (const records::ChartIndexEntry& entry : *entries) {
    records::Chart chart;
    // An entry the viewer cannot open, or opens on no page, shows nothing: it is left out.
    if (file.load_at(entry.start, chart) != records::ChartLookup::found || chart.pages.empty())
      continue;
    file.read_page(chart.first_record, page);
    const std::string owner(records::ConstChartPage(page).owner());
    auto same_name = ours.find(text::upper(text::rtrim(entry.name)));
    if (text::iequals(owner, source_.file_name)) {
      needed_ = true;  // the book's own chart from an earlier compile
      continue;
    }
    if (same_name != ours.end()) {
      if (!owner.empty())
        errors.push_back(source_label + ":" + std::to_string(same_name->second->source_line) +
                         ": the chart " + same_name->second->name + " of master.crt belongs to " +
                         owner);
      continue;  // a chart without a mark under the source's name: replaced
    }
    auto [at, inserted] = kept_at.emplace(chart.first_record, kept_.size());
    if (inserted)
      kept_.push_back({chart.first_record, static_cast<std::int64_t>(chart.pages.size()), 0});
    entries_.push_back({at->second, entry.name});
  }
}

void ChartFileUpdate::write() const {
  if (kept_.empty() && source_.charts.empty()) {
    std::error_code ec;
    if (!std::filesystem::remove(path_, ec) && ec) throw os::failure_from_errno(ec.value());
    return;
  }
  // The pages go out as they are read or made: the other books' charts are never all in memory.
  os::ReplaceFile file(path_);
  auto put = [&file](const records::PageBuffer& page) { file.write(page.data(), page.size()); };
  if (!kept_.empty()) {
    records::ChartFile old(path_);
    records::PageBuffer page{};
    for (const Kept& kept : kept_) {
      for (std::int64_t k = 0; k < kept.pages; ++k) {
        old.read_page(kept.old_first + k, page);
        if (k == 0) {
          // The first page names its own record, and its count of further pages is the one
          // read: where the file ended before them, the next chart now follows.
          records::ChartPage first(page);
          first.set_own_record(static_cast<float>(kept.first_record));
          if (std::floor(first.extra_pages()) != static_cast<float>(kept.pages - 1))
            first.set_extra_pages(static_cast<float>(kept.pages - 1));
        }
        put(page);
      }
    }
  }
  for (std::size_t c = 0; c < source_.charts.size(); ++c)
    for (const records::PageBuffer& page :
         chart_pages(source_.charts[c], first_records_[c], source_.file_name))
      put(page);
  std::string index;
  for (const Entry& entry : entries_)
    index += single(static_cast<float>(kept_[entry.kept].first_record)) + entry.name;
  for (std::size_t c = 0; c < source_.charts.size(); ++c)
    index += single(static_cast<float>(first_records_[c])) + index_name(source_.charts[c].name);
  const std::int64_t index_first =
      page_count_ * static_cast<std::int64_t>(records::page_record_size /
                                              records::chart_index_record_size) + 1;
  index += single(static_cast<float>(index_first)) + std::string(8, ' ');
  file.write(index);
  file.commit();
}

}  // namespace bookc
