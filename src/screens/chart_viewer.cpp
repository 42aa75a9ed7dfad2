/*
 * Runs one chart at a time in a modal form, where a cursor on a grid chooses which page is read
 * and printed. show_chart loads the form, lets load_chart find the chart, draws, then stays in the
 * modal loop until close_viewer ends it. Key presses move the cursor and key releases draw. Two
 * members steer this: open_ turns false when a step closes the viewer before the loop, and signal_
 * delays the first drawing or turns it into a close.
 */
#include "screens/chart_viewer.hpp"

#include <algorithm>

#include "core/core.hpp"
#include "core/failure_trap.hpp"
#include "forms/keys.hpp"
#include "forms/ui.hpp"
#include "os/directory.hpp"
#include "reader/position.hpp"
#include "reader/prompt_line.hpp"
#include "reader/reader_window.hpp"
#include "text/number_text.hpp"
#include "text/strings.hpp"

namespace screens {

using records::chart_file_name;
using records::chart_grid_size;
using records::ChartFile;
using records::ChartLookup;
using records::ChartPageEntry;
using records::ConstChartPage;

namespace {

constexpr int kCyan = 3;
constexpr unsigned char kPageMark = 197;  // ┼
constexpr unsigned char kCursor = 219;    // █

}  // namespace

Form13::Form13() : forms::Form("Form13", 0, 0, 80, 25) {
  back_colour = kCyan;
  fore_colour = 0;
  auto label = [this](const char* name, int x, int y, int w, int h,
                      forms::Align align = forms::Align::left) {
    forms::Label& l = add<forms::Label>(name, x, y, w, h, align);
    l.back_colour = kCyan;
    l.fore_colour = 0;
    return &l;
  };
  // Both picture boxes are two cells larger each way than their contents: 62 by 20 holds 60 by 18,
  // and 12 by 12 holds the 10 by 10 grid.
  Picture1 = &add<forms::PictureBox>("Picture1", 16, 3, 62, 20, true);
  Picture2 = &add<forms::PictureBox>("Picture2", 3, 7, 12, 12, true);
  LABEL1 = label("LABEL1", 3, 6, 11, 1);
  // The leading blank stands over the navigator's edge, so that A falls on the first grid column.
  LABEL1->caption = " ABCDEFGHIJ";
  Label3 = label("Label3", 3, 19, 11, 1);
  Label3->caption = " ABCDEFGHIJ";
  Label2 = label("Label2", 2, 8, 1, 11);
  Label7 = label("Label7", 1, 17, 1, 1);
  Label7->caption = "1";
  Label4 = label("Label4", 16, 23, 62, 1, forms::Align::centre);
  Label4->caption = "Use Arrow Keys / Esc = Exit";
  Label5 = label("Label5", 3, 4, 12, 1, forms::Align::right);
  Label6 = label("Label6", 16, 2, 62, 1, forms::Align::centre);
  Label8 = label("Label8", 16, 23, 12, 1);
  active_control = Picture1;
}

// The negated test sends NaN to 0 along with the negatives, and the upper limit is applied before
// the cast, so a huge value cannot overflow int. 2.5 gives 2; 9.5 rounds to 10 and is cut to 9.
int navigator_position(double v) {
  double r = text::round_half_even(v);
  if (!(r >= 0)) return 0;
  return static_cast<int>(std::min(r, double{chart_grid_size - 1}));
}

ChartViewer::ChartViewer(core::Core& core) : core_(core) {
  core_.window.quick_keys.attach('V', [this] { view_chart_command(); },
                                 [this] { return core_.directory.file_exists(chart_file_name); });
  Form13& f = form13;
  // A press only moves the cursor; the release below draws, so the page file is not read for each
  // step of a held key.
  f.Picture1->on_key_down = [this](int& code, int) {
    core::trapped(core::location::charts, [&] { key_down(code); });
  };
  f.Picture1->on_key_up = [this](int&, int) {
    core::trapped(core::location::charts, [&] { draw_chart(); });
  };
  f.Picture1->on_got_focus = [this] {
    if (signal_ != Signal::opened_from_link) return;
    // Cleared before drawing, so that later focus changes do not draw again.
    signal_ = Signal::none;
    core::trapped(core::location::charts, [&] { draw_chart(); });
  };
  f.Picture1->on_click = [this] { close_viewer(); };
  f.Label4->on_click = [this] { close_viewer(); };
  // The navigator draws and hands the focus on to the page, where the keys work.
  f.Picture2->on_got_focus = [this] {
    core::trapped(core::location::charts, [&] { draw_chart(); });
    core_.ui.set_focus(*form13.Picture1);
  };
  f.Picture2->on_key_down = [this](int&, int) {
    core::trapped(core::location::charts, [&] { draw_chart(); });
  };
  f.Picture2->on_mouse_down = [this](int, int, int x, int y) {
    core::trapped(core::location::charts, [&] { navigator_click(x, y); });
  };
}

void ChartViewer::view_chart_command() {
  std::string answer = core_.prompt_line.ask("Vew");
  if (answer.empty() || reader::PromptLine::cancelled(answer)) return;
  show_chart(answer);
  core_.position.show_selected_page();
}

void ChartViewer::show_chart_from_link(const std::string& name) {
  signal_ = Signal::opened_from_link;
  show_chart(name);
}

void ChartViewer::show_chart(const std::string& name) {
  core::trapped(core::location::charts, [&] {
    // Set before loading, because load_chart may already close the viewer and the tests below must
    // see that.
    open_ = true;
    core_.ui.load(form13);
    load_chart(name);
    // Opened from the prompt the chart is drawn at once; opened from a link, when the page
    // takes the focus.
    if (open_ && signal_ != Signal::opened_from_link) draw_chart();
    if (open_) core_.ui.show_modal(form13);
    core_.ui.unload(form13);
    open_ = false;
    // The viewer's signals end with it.
    signal_ = Signal::none;
  });
}

// Serves both before and during the modal loop: a false open_ keeps show_chart from entering it,
// and end_modal is called only for a form already visible.
void ChartViewer::close_viewer() {
  open_ = false;
  if (form13.visible) core_.ui.end_modal(form13, 0);
}

void ChartViewer::load_chart(const std::string& name) {
  chart_ = records::Chart{};
  if (!core_.directory.file_exists(chart_file_name)) return close_viewer();
  std::string digits;
  for (int r = 1; r <= chart_grid_size; ++r) {
    if (r > 1) digits += '\r';
    // Row 10 shows as 0, since 10 % 10 is 0. Label2 starts at y 8, so that digit stands at y 17,
    // where Label7 puts the 1 before it.
    digits += static_cast<char>('0' + r % 10);
  }
  form13.Label2->caption = digits;
  ChartFile file(core_.directory.resolve_inside(chart_file_name));
  switch (file.load(records::chart_index_name(name), chart_)) {
    case ChartLookup::found:
      chart_column_ = 0;
      chart_row_ = 0;
      return;
    // This overwrites opened_from_link, so show_chart draws at once even for a link. draw_chart
    // then clears the signal and closes, and show_modal is skipped.
    case ChartLookup::bad_start:
      // The viewer stays until its first drawing, which closes it.
      signal_ = Signal::lookup_failed;
      return;
    case ChartLookup::not_listed:
      signal_ = Signal::lookup_failed;
      return close_viewer();
  }
}

void ChartViewer::draw_chart() {
  Form13& f = form13;
  if (signal_ == Signal::lookup_failed) {
    signal_ = Signal::none;
    return close_viewer();
  }
  // Hidden first, so a cell without a page does not keep the caption and title of the page shown
  // before.
  f.Label5->visible = false;
  f.Label6->visible = false;
  if (!core_.directory.file_exists(chart_file_name)) return close_viewer();
  // Cells count from 1, row by row: row 2, column 3 gives 10 * 2 + 3 + 1 = 24. Whole numbers this
  // small are exact in a float, so the equality test below is reliable.
  auto cell = static_cast<float>(chart_grid_size * chart_row_ + chart_column_ + 1);
  auto found = std::find_if(chart_.pages.begin(), chart_.pages.end(),
                            [&](const ChartPageEntry& p) { return p.cell_number == cell; });
  f.Picture1->cls();
  if (found != chart_.pages.end()) {
    records::PageBuffer buffer{};
    // The pages' records follow each other in the order of chart_.pages: the third entry is read
    // from first_record + 2.
    ChartFile(core_.directory.resolve_inside(chart_file_name))
        .read_page(chart_.first_record + (found - chart_.pages.begin()), buffer);
    ConstChartPage page(buffer);
    if (page.content_flag() == -1) {
      f.Label5->visible = true;
      f.Label6->visible = true;
      f.Label8->caption = text::number_plain(page.data_version());
      f.Label5->caption = text::trim(page.chart_caption());
      f.Label6->caption = text::trim(page.chart_title());
      for (int k = 1; k <= records::lines_per_page; ++k) f.Picture1->print_line(page.line(k));
    }
  }
  draw_navigator();
}

void ChartViewer::draw_navigator() {
  forms::PictureBox& navigator = *form13.Picture2;
  navigator.cls();
  auto on_grid = [](int v) { return v >= 0 && v < chart_grid_size; };
  for (const ChartPageEntry& p : chart_.pages)
    if (on_grid(p.marker_x) && on_grid(p.marker_y)) navigator.put_cell(p.marker_x, p.marker_y, kPageMark);
  // Drawn last, so the cursor covers a page mark in the same cell.
  navigator.put_cell(chart_column_, chart_row_, kCursor);
}

void ChartViewer::key_down(int& code) {
  // The grid size is added first because -1 % 10 is -1 in C++: from 0 a step back gives (-1 + 10)
  // % 10 = 9, and from 9 a step on gives 0.
  auto wrap = [](int v) { return (v + chart_grid_size) % chart_grid_size; };
  switch (code) {
    case forms::key::end: chart_column_ = chart_grid_size - 1; break;
    case forms::key::home: chart_column_ = 0; break;
    case forms::key::escape: close_viewer(); break;
    case forms::key::up: chart_row_ = wrap(chart_row_ - 1); break;
    case forms::key::down: chart_row_ = wrap(chart_row_ + 1); break;
    case forms::key::right: chart_column_ = wrap(chart_column_ + 1); break;
    case forms::key::left: chart_column_ = wrap(chart_column_ - 1); break;
    default: break;  // E and every other key: nothing
  }
}

void ChartViewer::set_cursor(double column, double row) {
  chart_column_ = navigator_position(column);
  chart_row_ = navigator_position(row);
}

void ChartViewer::navigator_click(int x, int y) {
  set_cursor(x, y);
  draw_chart();
  core_.ui.set_focus(*form13.Picture1);
}

}  // namespace screens
