#pragma once
// "@chart NAME TITLE" … "@end" in a book source: a chart of "master.crt", a set of pages laid
// out on the chart viewer's 10 × 10 grid. Inside, "@cell A1 CAPTION" begins the chart's next
// page, for the cell of column A to J and row 1 to 10, with a caption of at most 20 characters;
// the lines after it, kept as typed, are that page's text (at most 18 lines of 60 characters).
// TITLE, at most 12 characters, is shown above every page.
//
// NAME is the chart's name as a chart link gives it ({V:sales} names the chart sales); the index
// of master.crt holds it with "V" in front, as the viewer looks it up.
#include <string>
#include <string_view>
#include <vector>

namespace bookc {

class Diagnostics;

struct SourceChartPage {
  int source_line = 0;  // of its @cell
  int column = 0;       // 0 to 9: A to J
  int row = 0;          // 0 to 9: rows 1 to 10
  std::string caption;  // code page 850
  std::vector<std::string> lines;  // code page 850, without trailing blank lines
};

struct SourceChart {
  std::string name;   // as the index holds it: VSALES for "sales"
  std::string title;  // code page 850
  int source_line = 0;
  std::vector<SourceChartPage> pages;  // the first is the chart's first page
};

// The most characters of a chart's name in the index, its "V" included.
inline constexpr std::size_t chart_name_size = 8;
inline constexpr std::size_t chart_caption_size = 20;
inline constexpr std::size_t chart_title_size = 12;

// One @chart block as its lines come.
class ChartBlock {
 public:
  // `arg` as written after @chart (NAME TITLE), at source line `line`.
  ChartBlock(Diagnostics& diagnostics, std::string file_label, bool replace_unknown,
             std::string_view arg, int line);

  // "@cell A1 CAPTION" at source line `number`.
  void cell(std::string_view arg, int number);
  // A text line of the page in hand ("@@" already turned into "@").
  void line(std::string_view utf8, int number);
  // The block's @end.
  SourceChart finish();

 private:
  void end_page();
  bool plain(std::string_view utf8, int number, std::string& out);
  void error(int line, std::string message);

  Diagnostics& diagnostics_;
  std::string file_;
  bool replace_;
  SourceChart chart_;
  std::vector<bool> cells_used_ = std::vector<bool>(100);
  std::vector<int> numbers_;  // the source line of each line of the page in hand
};

}  // namespace bookc
