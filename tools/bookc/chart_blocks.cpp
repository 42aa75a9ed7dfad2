/*
 * Builds one SourceChart from the lines of a @chart block. The constructor reads the name and
 * title, cell() closes the page in hand and opens the next, line() adds converted text to the last
 * page, and finish() closes that page and moves the chart out, so it has to be the last call.
 * Problems go to the diagnostics and reading goes on, so the chart handed back can still break its
 * limits.
 */
#include "chart_blocks.hpp"

#include "records/book_records.hpp"
#include "records/chart_file.hpp"
#include "source_parser.hpp"

namespace bookc {
namespace {

std::string_view trimmed(std::string_view s) {
  std::size_t first = s.find_first_not_of(" \t");
  // Text of blanks alone must leave here, since substr throws when given npos as its start.
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// "A1" to "J10", the column letter in either case: the column and row from 0.
bool parse_cell(std::string_view text, int& column, int& row) {
  if (text.size() < 2 || text.size() > 3) return false;
  char letter = text[0];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'J') return false;
  std::string_view digits = text.substr(1);
  if (digits[0] < '1' || digits[0] > '9') return false;
  // "10" is the one row of two digits: "J10" gives column 9 and row 9, "A11" fails here, and "A0"
  // or "A01" has failed on its first digit above.
  if (digits.size() == 2 && digits != "10") return false;
  column = letter - 'A';
  row = (digits.size() == 2 ? 10 : digits[0] - '0') - 1;
  return true;
}

std::string cell_label(const SourceChartPage& page) {
  return std::string(1, static_cast<char>('A' + page.column)) + std::to_string(page.row + 1);
}

}  // namespace

ChartBlock::ChartBlock(Diagnostics& diagnostics, std::string file_label, bool replace_unknown,
                       std::string_view arg, int line)
    : diagnostics_(diagnostics), file_(std::move(file_label)), replace_(replace_unknown) {
  chart_.source_line = line;
  std::size_t space = arg.find_first_of(" \t");
  std::string_view name = arg.substr(0, space);
  std::string_view title = space == std::string_view::npos ? std::string_view{} : trimmed(arg.substr(space));
  std::string converted;
  if (name.empty()) {
    error(line, "@chart needs the chart's name, as its link {V:name} gives it, then its title");
  } else if (plain(name, line, converted)) {
    chart_.name = records::chart_index_name(converted);
    // The length is taken after the index form is made, so the "V" counts: "sales" is VSALES, 6 of
    // the 8. A name that is missing or does not convert stays empty.
    if (chart_.name.size() > chart_name_size)
      error(line, "the chart name " + std::string(name) + " takes " +
                      std::to_string(chart_.name.size()) +
                      " characters in the index of master.crt, with its V; at most 8 fit");
    if (chart_.name.find(']') != std::string::npos)
      error(line, "a chart name cannot hold \"]\", which ends its link");
  }
  // Limits are measured on the converted text, where a character is one byte, not on the UTF-8 as
  // typed.
  if (plain(title, line, chart_.title) && chart_.title.size() > chart_title_size)
    error(line, "the chart title is " + std::to_string(chart_.title.size()) +
                    " characters long; at most 12 fit");
}

void ChartBlock::error(int line, std::string message) {
  diagnostics_.error(file_, line, std::move(message));
}

bool ChartBlock::plain(std::string_view utf8, int number, std::string& out) {
  return convert_text_line(utf8, file_, number, replace_, out, diagnostics_);
}

void ChartBlock::cell(std::string_view arg, int number) {
  // This has to come before the new page is added: end_page() works on the last page and on
  // numbers_, which still belong to the page before.
  end_page();
  SourceChartPage page;
  page.source_line = number;
  std::size_t space = arg.find_first_of(" \t");
  std::string_view cell = arg.substr(0, space);
  std::string_view caption = space == std::string_view::npos ? std::string_view{} : trimmed(arg.substr(space));
  if (!parse_cell(cell, page.column, page.row)) {
    // A cell that does not parse leaves column and row at 0 but marks nothing as used, so a later
    // A1 is still accepted.
    error(number, "@cell " + std::string(cell) +
                      ": a cell is a column A to J and a row 1 to 10, such as A1 or J10");
  } else if (cells_used_[static_cast<std::size_t>(page.row * 10 + page.column)]) {
    error(number, "cell " + cell_label(page) + " already has a page in this chart");
  } else {
    // Ten slots to a row: B3 is column 1, row 2, slot 21.
    cells_used_[static_cast<std::size_t>(page.row * 10 + page.column)] = true;
  }
  if (plain(caption, number, page.caption) && page.caption.size() > chart_caption_size)
    error(number, "the caption is " + std::to_string(page.caption.size()) +
                      " characters long; at most 20 fit");
  // The page is added even after an error, so that the text below it is not also reported as
  // standing before the first @cell.
  chart_.pages.push_back(std::move(page));
}

void ChartBlock::line(std::string_view utf8, int number) {
  if (chart_.pages.empty()) {
    if (!trimmed(utf8).empty())
      error(number, "text in @chart before its first @cell (write @cell A1 CAPTION first)");
    return;
  }
  std::string converted;
  if (!plain(utf8, number, converted)) return;
  while (!converted.empty() && converted.back() == ' ') converted.pop_back();
  // Trailing spaces are gone by now, so they never make a line too long, and a line of spaces is
  // empty for end_page() to drop.
  if (converted.size() > records::line_width) {
    error(number, "a chart line is " + std::to_string(converted.size()) +
                      " columns long; a chart page holds 60");
    return;
  }
  // A line enters both lists or neither, which lets end_page() find a line's source number by its
  // index.
  chart_.pages.back().lines.push_back(std::move(converted));
  numbers_.push_back(number);
}

void ChartBlock::end_page() {
  if (chart_.pages.empty()) return;
  std::vector<std::string>& lines = chart_.pages.back().lines;
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  // Entry 18 of numbers_ is the nineteenth line, the first too many. It exists because blank lines
  // are dropped from the page only, leaving numbers_ at least as long: 20 lines with the last two
  // blank count as 18 and pass.
  if (lines.size() > static_cast<std::size_t>(records::lines_per_page))
    error(numbers_[static_cast<std::size_t>(records::lines_per_page)],
          "the page of cell " + cell_label(chart_.pages.back()) + " takes " +
              std::to_string(lines.size()) + " lines; a chart page holds 18");
  numbers_.clear();
}

SourceChart ChartBlock::finish() {
  end_page();
  if (chart_.pages.empty())
    error(chart_.source_line, "the chart has no @cell: give each page with @cell A1 CAPTION");
  return std::move(chart_);
}

}  // namespace bookc
