#pragma once
// The chart viewer Form13: one page of a chart of "master.crt" at a time beside a navigator of
// the chart's 10 × 10 grid, where "┼" marks the cells that have a page and "█" is the cursor.
// The arrow keys move the cursor (wrapping at the grid's edges), a click in the navigator puts
// it on a cell, Esc or a click on the page or the key legend closes the viewer. It opens with
// the V key's prompt "Vew" or from a chart link of the page text.
#include <string>

#include "forms/form.hpp"
#include "records/chart_file.hpp"

namespace core {
struct Core;
}

namespace screens {

struct Form13 : forms::Form {
  Form13();
  forms::PictureBox* Picture1;  // the page: 18 rows of 60 characters
  forms::PictureBox* Picture2;  // the navigator: 10 × 10 cells
  forms::Label* LABEL1;         // column letters above the navigator
  forms::Label* Label3;         // and below it
  forms::Label* Label2;         // row digits
  forms::Label* Label7;         // the "1" of the last row's 10
  forms::Label* Label4;         // the key legend
  forms::Label* Label5;         // the page's caption
  forms::Label* Label6;         // the page's title
  forms::Label* Label8;         // the page's data version
};

// A navigator position from a mouse coordinate: to the nearest whole cell (a half to the even
// one), within 0..9.
int navigator_position(double v);

class ChartViewer {
 public:
  explicit ChartViewer(core::Core& core);

  // The V key: the prompt "Vew" for a chart name, then the chart.
  void view_chart_command();
  // The chart `name` shown modally; returns when the viewer has closed.
  void show_chart(const std::string& name);
  // A chart link of the page text: the viewer knows it was opened from a link, and draws the
  // chart when its page takes the focus.
  void show_chart_from_link(const std::string& name);

  // The Load of the viewer: finds the chart, keeps its pages' cells, cursor to the first cell.
  void load_chart(const std::string& name);
  // The page of the cell under the cursor, and the navigator.
  void draw_chart();

  // Puts the cursor on a cell, each coordinate fitted into the grid as a click in the
  // navigator fits it.
  void set_cursor(double column, double row);

  int chart_column() const { return chart_column_; }
  int chart_row() const { return chart_row_; }
  const records::Chart& chart() const { return chart_; }

  Form13 form13;

 private:
  void close_viewer();
  void key_down(int& code);
  void navigator_click(int x, int y);
  void draw_navigator();

  // What the viewer tells itself between its load, its drawing and its end.
  enum class Signal { none, lookup_failed, opened_from_link };

  core::Core& core_;
  Signal signal_ = Signal::none;
  records::Chart chart_;
  int chart_column_ = 0;
  int chart_row_ = 0;
  bool open_ = false;
};

}  // namespace screens
