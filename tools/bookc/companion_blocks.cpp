/*
 * Collects the figures and charts of a source until finish() moves them into the book. The block
 * in hand is whichever of figure_ and chart_ is set: begin() sets one, line() and directive() pass
 * text to it, and end_block() stores its result and clears it. begin() does not close an earlier
 * block, so it counts on open() being false.
 */
#include "companion_blocks.hpp"

#include "source_parser.hpp"
#include "text/upper.hpp"

namespace bookc {

CompanionBlocks::CompanionBlocks(Diagnostics& diagnostics, std::string file_label,
                                 bool replace_unknown)
    : diagnostics_(diagnostics), file_(std::move(file_label)), replace_(replace_unknown) {}

CompanionBlocks::~CompanionBlocks() = default;

bool CompanionBlocks::begins_block(std::string_view name) {
  return name == "figure" || name == "chart";
}

// Any name but "figure" starts a chart, so the caller asks begins_block() first.
void CompanionBlocks::begin(std::string_view name, std::string_view arg, int number) {
  block_line_ = number;
  if (name == "figure")
    figure_ = std::make_unique<FigureBlock>(diagnostics_, file_, replace_, arg, number);
  else
    chart_ = std::make_unique<ChartBlock>(diagnostics_, file_, replace_, arg, number);
}

void CompanionBlocks::line(std::string_view utf8, int number) {
  if (figure_) figure_->line(utf8, number);
  if (chart_) chart_->line(utf8, number);
}

void CompanionBlocks::directive(std::string_view name, std::string_view arg, int number) {
  const char* block = figure_ ? "figure" : "chart";
  // "@end" with text after it is not taken as the end: it falls through to the error and the block
  // stays open.
  if (name == "end" && arg.empty()) return end_block();
  if (name == "cell" && chart_) return chart_->cell(arg, number);
  diagnostics_.error(file_, number,
                     "@" + std::string(name) + " inside @" + block +
                         " (close it with @end; write @@ for a line beginning with @" +
                         (chart_ ? "; @cell begins a page" : "") + ")");
}

void CompanionBlocks::end_block() {
  if (figure_) {
    SourceFigure figure = figure_->finish();
    figure_.reset();
    if (!figure_names_.insert(figure.name).second)
      diagnostics_.error(file_, figure.source_line, "the figure " + figure.name + " is given twice");
    figures_.push_back(std::move(figure));
  }
  if (chart_) {
    SourceChart chart = chart_->finish();
    chart_.reset();
    // Nameless charts are left out of the test, or two of them would be reported as one name given
    // twice. "sales" and "Sales" do clash.
    if (!chart.name.empty() && !chart_names_.insert(text::upper(chart.name)).second)
      diagnostics_.error(file_, chart.source_line,
                         "the chart " + chart.name + " is given twice (the index of master.crt "
                         "holds names in either case as one)");
    charts_.push_back(std::move(chart));
  }
}

void CompanionBlocks::finish(BookSource& book) {
  // An unclosed block is reported at the line that began it, then ended as by @end, so its closing
  // checks still run.
  if (open()) {
    diagnostics_.error(file_, block_line_,
                       std::string("@") + (figure_ ? "figure" : "chart") + " is not closed with @end");
    end_block();
  }
  book.figures = std::move(figures_);
  book.charts = std::move(charts_);
}

}  // namespace bookc
