#pragma once
// The blocks of a book source that give files beside the book rather than pages: @figure … @end
// (figure_blocks.hpp) and @chart … @end (chart_blocks.hpp). The source parser hands such a block
// here line by line; the figures and charts end up in the parsed book.
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "chart_blocks.hpp"
#include "figure_blocks.hpp"

namespace bookc {

class Diagnostics;
struct BookSource;

class CompanionBlocks {
 public:
  CompanionBlocks(Diagnostics& diagnostics, std::string file_label, bool replace_unknown);
  ~CompanionBlocks();
  CompanionBlocks(const CompanionBlocks&) = delete;
  CompanionBlocks& operator=(const CompanionBlocks&) = delete;

  // Whether `name` is a directive that begins such a block (figure, chart).
  static bool begins_block(std::string_view name);
  // @figure ARG or @chart ARG at source line `number`.
  void begin(std::string_view name, std::string_view arg, int number);
  bool open() const { return figure_ || chart_; }
  // A text line of the open block ("@@" already turned into "@").
  void line(std::string_view utf8, int number);
  // A directive inside the open block: @end closes it, @cell begins a chart's page; any other
  // is an error.
  void directive(std::string_view name, std::string_view arg, int number);
  // The end of the source: a block still open is an error; the figures and charts go into
  // `book`.
  void finish(BookSource& book);

 private:
  void end_block();

  Diagnostics& diagnostics_;
  std::string file_;
  bool replace_;
  std::unique_ptr<FigureBlock> figure_;
  std::unique_ptr<ChartBlock> chart_;
  int block_line_ = 0;
  std::vector<SourceFigure> figures_;
  std::vector<SourceChart> charts_;
  std::set<std::string> figure_names_;
  std::set<std::string> chart_names_;  // upper case
};

}  // namespace bookc
