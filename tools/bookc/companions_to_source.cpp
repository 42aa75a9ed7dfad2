/*
 * Turns the figures and charts a book's links name back into @figure and @chart blocks. add_page
 * gathers link names page by page, and blocks looks up only what has been gathered, so the pages
 * have to be added first. Each candidate file or chart goes to a builder that writes source text,
 * compiles it with the ordinary parser and compares the outcome with the data it started from. A
 * builder answers with an empty string when it refuses, and blocks turns the reason in `problem`
 * into a note.
 */
#include "companions_to_source.hpp"

#include <cmath>
#include <optional>

#include "chart_output.hpp"
#include "os/directory.hpp"
#include "os/failure.hpp"
#include "os/names.hpp"
#include "records/chart_file.hpp"
#include "records/figure_file.hpp"
#include "source_parser.hpp"
#include "text/cp850.hpp"
#include "text/strings.hpp"
#include "text/upper.hpp"

namespace bookc {
namespace {

// The byte that add_page searches for; a link's text runs from just after it to the next "]".
constexpr char kObjectLink = 4;

// Compiles blocks the way a source holding only them is compiled; nothing, with the first
// error in `problem`, when they do not compile.
std::optional<BookSource> compile_blocks(std::string_view text, std::string& problem) {
  Diagnostics diagnostics;
  DiscardPages nowhere;
  SourceParser parser("source", ".", ParseOptions{}, diagnostics, nowhere);
  for (std::string_view line : {"@book DATA.TMP", "@title Blocks", "@chapter 1 Blocks"})
    parser.line(line);
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    // Without a newline left, `end` is npos and substr takes the rest, so a last line without its
    // newline is still parsed. A newline at the very end adds no empty line.
    parser.line(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  BookSource book = parser.finish();
  if (!diagnostics.has_errors()) return book;
  // The message alone is passed on: a line number would count within this made-up source, which
  // the user never sees.
  problem = diagnostics.list().empty() ? std::string("it does not compile")
                                       : diagnostics.list().front().message;
  return std::nullopt;
}

// Code page 850 text as UTF-8 for a source, or why it cannot be: its characters must come back
// as they were.
bool source_text(std::string_view cp850, std::string& out, std::string& problem) {
  for (char c : cp850) {
    auto byte = static_cast<unsigned char>(c);
    // A byte passes only if its Unicode character maps back to the same byte. One byte that fails
    // refuses the whole text, and `out` is then left as it was.
    if (text::unicode_to_cp850(text::cp850_to_unicode(byte)) != byte) {
      problem = "it holds the character " + std::to_string(byte) +
                ", which a source cannot give back";
      return false;
    }
  }
  out = text::cp850_to_utf8(cp850);
  return true;
}

// The same as a line of a block: "@" at its start is written "@@".
bool source_line(std::string_view cp850, std::string& out, std::string& problem) {
  if (!source_text(cp850, out, problem)) return false;
  // A figure line "@end" becomes "@@end"; unescaped it would close the block early.
  if (!out.empty() && out.front() == '@') out.insert(0, 1, '@');
  out += "\n";
  return true;
}

// The @figure block of the file at `path`, named `name`; empty, with the reason in `problem`,
// when the file cannot come back from one.
std::string figure_block(const std::filesystem::path& path, const std::string& name,
                         std::string& problem) {
  // A figure of more lines than the viewer reads after a full header cannot be one.
  constexpr int kMostLines = 1 + 4 + records::figure_max_lines;
  std::vector<std::string> lines;
  records::LineReader in(path);
  while (!in.at_end()) {
    // Tested before the next line is read, so a file of exactly kMostLines lines passes and a huge
    // file is given up without being held in memory.
    if (static_cast<int>(lines.size()) == kMostLines) {
      problem = "it has more lines than the figure viewer shows";
      return {};
    }
    // One character more than the width is asked for, so that a line that is too long can be told
    // from one that just fits.
    lines.push_back(in.next_line(records::figure_line_width + 1));
  }
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (lines[k].size() > records::figure_line_width) {
      problem = "its line " + std::to_string(k + 1) +
                " is longer than the 80 characters the figure viewer shows";
      return {};
    }
  }
  std::string block = "\n@figure " + name + "\n";
  std::string line;
  for (const std::string& cp850 : lines) {
    if (!source_line(cp850, line, problem)) return {};
    block += line;
  }
  block += "@end\n";
  std::optional<BookSource> again = compile_blocks(block, problem);
  if (!again) return {};
  // The lines must match exactly, blanks included; the block is refused rather than returned with
  // a small difference.
  if (again->figures.size() != 1 || again->figures.front().lines != lines) {
    problem = "its source would give other lines";
    return {};
  }
  return block;
}

// What the chart viewer reads of a page, to compare a page with the one its source gives.
bool same_as_shown(const records::PageBuffer& a, const records::PageBuffer& b) {
  // Title and caption are compared without outer blanks because chart_block trims them before
  // writing. The text lines are compared in full.
  records::ConstChartPage x(a), y(b);
  if (x.data_version() != y.data_version() || x.content_flag() != y.content_flag() ||
      x.cell_number() != y.cell_number() || x.marker_x() != y.marker_x() ||
      x.marker_y() != y.marker_y() || text::trim(x.chart_title()) != text::trim(y.chart_title()) ||
      text::trim(x.chart_caption()) != text::trim(y.chart_caption()))
    return false;
  for (int k = 1; k <= records::lines_per_page; ++k)
    if (x.line(k) != y.line(k)) return false;
  return true;
}

// The @chart block of a chart of the file; empty, with the reason in `problem`, when the chart
// cannot come back from one.
std::string chart_block(const records::ChartFile& file, const std::string& name,
                        const records::Chart& chart, std::string& problem) {
  // pages.front() below needs at least one page.
  if (chart.pages.empty()) {
    problem = "it has no pages";
    return {};
  }
  std::vector<records::PageBuffer> pages(chart.pages.size());
  for (std::size_t k = 0; k < pages.size(); ++k)
    file.read_page(chart.first_record + static_cast<std::int64_t>(k), pages[k]);
  // The name as a link gives it: without the V the viewer puts in front again.
  std::string link_name = name;
  // For VSALES the rest is SALES, and chart_index_name gives VSALES again, so the V can go. A name
  // that would not come back this way stays whole, and the comparison of names after compiling
  // decides about it.
  if (name.size() > 1 && records::chart_index_name(name.substr(1)) == name) link_name.erase(0, 1);
  std::string line;
  if (!source_text(link_name, line, problem)) return {};
  std::string block = "\n@chart " + line;
  // The block has room for one title, so the first page's is used; a later page with another title
  // fails the comparison at the end.
  const std::string title = text::trim(records::ConstChartPage(pages.front()).chart_title());
  if (!title.empty()) {
    if (!source_text(title, line, problem)) return {};
    block += " " + line;
  }
  block += "\n";
  for (std::size_t k = 0; k < pages.size(); ++k) {
    records::ConstChartPage page(pages[k]);
    float cell = page.cell_number();
    // Written as a negated test so that a NaN, for which every comparison is false, is refused
    // too. The cast to int below relies on a whole number within the grid.
    if (!(cell >= 1 && cell <= records::chart_cells && cell == std::floor(cell))) {
      problem = "page " + std::to_string(k + 1) + " is in no cell of the grid";
      return {};
    }
    auto c = static_cast<int>(cell) - 1;
    // Cells run in rows of ten, lettered A to J: cell 23 gives c = 22, so column C (22 % 10 = 2)
    // and row 3 (22 / 10 + 1), written "@cell C3".
    block += "@cell " + std::string(1, static_cast<char>('A' + c % 10)) + std::to_string(c / 10 + 1);
    const std::string caption = text::trim(page.chart_caption());
    if (!caption.empty()) {
      if (!source_text(caption, line, problem)) return {};
      block += " " + line;
    }
    block += "\n";
    // Blank lines at the foot of the page are not written, while those between text lines are;
    // `last` ends at 0 for a page without text.
    int last = records::lines_per_page;
    while (last > 0 && text::rtrim(page.line(last)).empty()) --last;
    for (int n = 1; n <= last; ++n) {
      if (!source_line(text::rtrim(page.line(n)), line, problem)) return {};
      block += line;
    }
  }
  block += "@end\n";
  std::optional<BookSource> again = compile_blocks(block, problem);
  if (!again) return {};
  if (again->charts.size() != 1 || again->charts.front().name != name) {
    problem = "its name cannot be written in a source";
    return {};
  }
  // Compiling without an error is not enough: the pages are built again from the parsed chart,
  // starting at the same record, and compared one by one.
  std::vector<records::PageBuffer> made =
      chart_pages(again->charts.front(), chart.first_record, {});
  for (std::size_t k = 0; k < pages.size(); ++k) {
    if (!same_as_shown(pages[k], made[k])) {
      problem = "page " + std::to_string(k + 1) +
                " holds what a source does not give (a page without content, another title, "
                "a navigator mark away from its cell or another data version)";
      return {};
    }
  }
  return block;
}

}  // namespace

void LinkedCompanions::add_page(records::PageRecordBytes page) {
  records::ConstPageRecord record(page);
  for (int k = 1; k <= records::lines_per_page; ++k) {
    std::string_view line = record.line(k);
    for (std::size_t flag = line.find(kObjectLink); flag != std::string_view::npos;
         flag = line.find(kObjectLink, flag + 1)) {
      std::size_t end = line.find(']', flag + 1);
      // Past this test the link has at least one character, which link[0] below needs.
      if (end == std::string_view::npos || end == flag + 1) break;
      // With the flag at 5 and "]" at 10, the four characters 6 to 9 are taken, such as "Fmap",
      // kept as FMAP.
      std::string link = text::upper(line.substr(flag + 1, end - flag - 1));
      // The set finds repeats and the vector keeps the order of first linking, so a figure linked
      // on many pages gives one block.
      if (link[0] == 'F' && figure_names_.insert(link).second) figures_.push_back(link);
      if (link[0] == 'V') charts_.insert(text::upper(records::chart_index_name(link.substr(1))));
    }
  }
}

std::string LinkedCompanions::blocks(const std::filesystem::path& dir,
                                     std::string_view book_file,
                                     std::vector<std::string>& notes) const {
  os::Directory directory(dir.empty() ? std::filesystem::path(".") : dir);
  std::string out;
  auto left_out = [&](const std::string& what, const std::string& why) {
    notes.push_back(what + " is left out of the source: " + why);
  };
  for (const std::string& linked : figures_) {
    // For a link to FMAP both FMAP and MFMAP are tried, each on its own. A file that does not
    // exist is passed over without a note.
    for (const std::string& name : {linked, "M" + linked}) {
      if (!os::is_dos_name(name) || !directory.file_exists(name)) continue;
      std::string problem;
      try {
        std::string block = figure_block(directory.resolve_inside(name), name, problem);
        if (block.empty())
          left_out("the figure " + name, problem);
        else
          out += block;
      } catch (const os::Failure& failure) {
        // Caught inside the loop, so a figure that cannot be read costs only itself and the next
        // ones are still tried.
        left_out("the figure " + name, "cannot read it: " + failure.message());
      }
    }
  }
  if (!directory.file_exists(records::chart_file_name)) return out;
  try {
    records::ChartFile file(directory.resolve_inside(records::chart_file_name));
    std::optional<std::vector<records::ChartIndexEntry>> entries = file.index_entries();
    if (!entries) {
      left_out("master.crt", "it holds no chart index");
      return out;
    }
    // Upper-case names already taken. A name goes in before its block is built, so a later chart
    // of that name is not tried even when the first one is left out.
    std::set<std::string> written;
    records::PageBuffer first{};
    for (const records::ChartIndexEntry& entry : *entries) {
      const std::string name = text::rtrim(entry.name);
      records::Chart chart;
      // An index entry that leads to no chart is skipped without a note.
      if (file.load_at(entry.start, chart) != records::ChartLookup::found) continue;
      file.read_page(chart.first_record, first);
      const std::string owner(records::ConstChartPage(first).owner());
      const std::string upper = text::upper(name);
      // The owner mark decides alone where there is one: a chart marked for another book is
      // skipped even if this book links to it.
      bool ours = owner.empty() ? charts_.count(upper) > 0 : text::iequals(owner, book_file);
      // The viewer finds the first chart of a name: the others are never shown.
      if (!ours || !written.insert(upper).second) continue;
      std::string problem;
      std::string block = chart_block(file, name, chart, problem);
      if (block.empty())
        left_out("the chart " + text::cp850_to_utf8(name), problem);
      else
        out += block;
    }
  } catch (const os::Failure& failure) {
    // The figure blocks and the charts finished before the failure stay in `out`.
    left_out("master.crt", "cannot read it: " + failure.message());
  }
  return out;
}

}  // namespace bookc
