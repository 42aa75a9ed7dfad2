/*
 * Wraps the main form in named operations, so that callers need not know which control shows what.
 * The window owns the form; the colours, the status line and the stop request live in the shared
 * state. Text and visibility are mostly set separately, so a caption can be prepared while its
 * label is hidden. Several labels serve more than one purpose, and the last call to write one
 * wins. Colours are stored first and reach the controls only through the apply and highlight
 * operations.
 */
#include "reader/reader_window.hpp"

#include <initializer_list>

#include "core/state.hpp"
#include "forms/keys.hpp"
#include "forms/ui.hpp"
#include "reader/form2.hpp"
#include "text/number_text.hpp"

namespace reader {
namespace {

ReaderMenus menus_of(Form2& f) {
  // The entries are matched to the members of ReaderMenus by position alone, so both orders must
  // change together; two items of the same type swapped here would still compile. The three
  // entries without a star are passed as the form holds them.
  return ReaderMenus{*f.menhelp,     *f.minfo,          *f.prinscreen,  *f.screedisk,
                     *f.setmark,     *f.gomark,         *f.newbook,     *f.mensearch,
                     *f.retsearch,   *f.coun,           *f.defsave,     *f.menoriginal,
                     *f.mono,        *f.install,        *f.menexit,     *f.infofiles,
                     f.mnufilearray, *f.meneditfoot,    *f.mensplitscreen, *f.mencomments,
                     *f.menview,     *f.menprint,       *f.menbookdump, *f.mentrans,
                     *f.menxtra,     f.mencomarray,     *f.mencoment,   f.mentarray};
}

// k is used as the index unchanged, so text lines count from 1, and at() throws when k has no
// entry.
forms::Label& line_label(Form2& f, int k) { return *f.line.at(static_cast<std::size_t>(k)); }

// A caption set to `text` where the same caption is set again at every page of a scan: cleared
// and appended, which costs less than a general assign.
void put_text(std::string& caption, std::string_view text) {
  // `text` must not be a view of this same caption, since the clear would destroy it before the
  // append.
  caption.clear();
  caption.append(text.data(), text.size());
}

// A value above 15 (or below 0) becomes 0, and the setting with it.
int clamp_colour(int& value) {
  // The reference lets the correction reach the stored setting. This is what makes stepping a
  // colour go round: 15 becomes 16, and 16 becomes 0.
  if (value > 15 || value < 0) value = 0;
  return value;
}

}  // namespace

// menus_ refers to controls inside the form, so form2_ has to be declared ahead of it in the
// class, as members are built in that order.
ReaderWindow::ReaderWindow(forms::Ui& ui, core::State& state)
    : ui_(ui), state_(state), form2_(std::make_unique<Form2>()), menus_(menus_of(*form2_)) {
  // "Esc - Stop": a click, Enter or Esc on it, or its losing the focus asks the long output
  // to stop at the next page.
  forms::CommandButton& stop = *form2_->Command1;
  // Only a flag is set here, so the output ends when it next looks at the flag, not at the click.
  // The three handlers each hold a copy that points to this window.
  auto request_stop = [this] { state_.output.stop_requested = true; };
  stop.on_click = request_stop;
  stop.on_lost_focus = request_stop;
  stop.on_key_down = [request_stop](int& code, int) {
    if (code == forms::key::enter || code == forms::key::escape) {
      request_stop();
      code = forms::key::none;
    }
  };
}

// Defined here, where Form2 is a complete type, because the unique_ptr needs that to delete the
// form.
ReaderWindow::~ReaderWindow() = default;

forms::Form& ReaderWindow::form() { return *form2_; }
bool ReaderWindow::shown() const { return form2_->visible; }

// ---------------------------------------------------------------- the page list

int ReaderWindow::page_count() const { return form2_->List1->count(); }
// Counts from 0, while page records count from 1; callers add 1 when they turn it into a record
// number.
int ReaderWindow::selected_page() const { return form2_->List1->list_index(); }
void ReaderWindow::select_page(int index) { form2_->List1->set_list_index(index); }
std::string ReaderWindow::selected_page_label() const { return form2_->List1->text(); }
std::string ReaderWindow::page_label(int index) const { return form2_->List1->item(index); }

void ReaderWindow::empty_page_list() {
  forms::ListBox& l = *form2_->List1;
  // Hidden while it is emptied, and visible afterwards even if it was hidden before.
  l.visible = false;
  l.clear();
  l.visible = true;
}

void ReaderWindow::focus_page_list() { ui_.set_focus(*form2_->List1); }
bool ReaderWindow::page_list_focused() const { return ui_.focused() == form2_->List1; }
void ReaderWindow::set_page_list_visible(bool visible) { form2_->List1->visible = visible; }
bool ReaderWindow::page_list_shown() const { return form2_->List1->visible; }

// ---------------------------------------------------------------- the chapter list

int ReaderWindow::chapter_count() const { return form2_->List3->count(); }
int ReaderWindow::selected_chapter() const { return form2_->List3->list_index(); }
void ReaderWindow::select_chapter(int index) { form2_->List3->set_list_index(index); }
std::string ReaderWindow::chapter_label(int index) const { return form2_->List3->item(index); }
std::string ReaderWindow::selected_chapter_label() const { return form2_->List3->text(); }
void ReaderWindow::set_chapter_list_visible(bool visible) { form2_->List3->visible = visible; }
bool ReaderWindow::chapter_list_shown() const { return form2_->List3->visible; }
bool ReaderWindow::chapter_list_focused() const { return ui_.focused() == form2_->List3; }

void ReaderWindow::fill_chapter_list(const std::vector<std::string>& labels, int width) {
  forms::ListBox& l = *form2_->List3;
  l.width = width;
  // The list is hidden while it is filled. The first entry can be selected only once the entries
  // are in, and the bar is then set to 1 to match it. The list ends up visible whatever it was
  // before.
  l.visible = false;
  l.clear();
  for (const std::string& label : labels) l.add_item(label);
  l.set_list_index(0);
  set_chapter_bar(l.count(), 1);
  l.visible = true;
}

// ---------------------------------------------------------------- the book list

int ReaderWindow::book_count() const { return form2_->List2->count(); }
int ReaderWindow::selected_book() const { return form2_->List2->list_index(); }
void ReaderWindow::select_book(int index) { form2_->List2->set_list_index(index); }
std::string ReaderWindow::selected_book_title() const { return form2_->List2->text(); }

// ---------------------------------------------------------------- the status line

std::string ReaderWindow::status_text() const { return form2_->Label25->caption; }
void ReaderWindow::set_status_text(std::string_view text) { form2_->Label25->caption = text; }
// Puts the reading status back after set_status_text has used the label for something else.
void ReaderWindow::show_reading_status() { form2_->Label25->caption = state_.discovery.status_line; }

// ---------------------------------------------------------------- the return label

std::string ReaderWindow::return_label() const { return form2_->Label19->caption; }
// Changes the text only; a hidden label stays hidden until one of the show_return_label calls.
void ReaderWindow::set_return_label(std::string_view caption) { form2_->Label19->caption = caption; }

void ReaderWindow::show_return_label(std::string_view caption) {
  form2_->Label19->caption = caption;
  form2_->Label19->visible = true;
}

void ReaderWindow::show_return_label() { form2_->Label19->visible = true; }

void ReaderWindow::clear_return_label() {
  // Emptied as well as hidden, so return_label() gives an empty string afterwards and not the old
  // caption.
  form2_->Label19->visible = false;
  form2_->Label19->caption.clear();
}

bool ReaderWindow::return_label_shown() const { return form2_->Label19->visible; }

// ---------------------------------------------------------------- the progress label

void ReaderWindow::show_progress(std::string_view text) {
  form2_->Label26->caption = text;
  form2_->Label26->visible = true;
}

void ReaderWindow::show_progress() { form2_->Label26->visible = true; }
void ReaderWindow::set_progress_text(std::string_view text) { put_text(form2_->Label26->caption, text); }
// Keeps the caption, so show_progress() without a text can bring the same message back;
// clear_progress drops it.
void ReaderWindow::hide_progress() { form2_->Label26->visible = false; }

void ReaderWindow::clear_progress() {
  form2_->Label26->caption.clear();
  form2_->Label26->visible = false;
}

std::string ReaderWindow::progress_text() const { return form2_->Label26->caption; }
bool ReaderWindow::progress_shown() const { return form2_->Label26->visible; }

void ReaderWindow::start_progress() {
  forms::Label& l = *form2_->Label26;
  // The colours are copied at this moment, so a later change of the frame colours reaches the
  // label only when they are applied or this is called again. The label is visible but empty until
  // a text is set.
  l.back_colour = state_.colours.frame_back_colour;
  l.fore_colour = state_.colours.frame_fore_colour;
  l.caption.clear();
  l.visible = true;
}

// ---------------------------------------------------------------- headings, counts, title

void ReaderWindow::set_chapter_heading(std::string_view text) { form2_->Label20->caption = text; }
void ReaderWindow::set_page_heading_number(std::int64_t n) {
  // The number takes the place of the heading \"Page\" until restore_headings puts the word back.
  // Appending to the cleared caption avoids a temporary string.
  form2_->Label22->caption.clear();
  text::append_number_text(form2_->Label22->caption, n);
}

void ReaderWindow::restore_headings() {
  form2_->Label20->caption = "Chap";
  form2_->Label22->caption = "Page";
}

bool ReaderWindow::page_heading_enabled() const { return form2_->Label22->enabled; }

void ReaderWindow::set_chapter_count_text(std::string_view text) { form2_->Label23->caption = text; }
void ReaderWindow::set_page_count_number(std::int64_t n) {
  form2_->Label24->caption.clear();
  text::append_number_text(form2_->Label24->caption, n);
}
void ReaderWindow::set_title_line(std::string_view text) { put_text(form2_->Label21->caption, text); }
std::string ReaderWindow::title_line() const { return form2_->Label21->caption; }

void ReaderWindow::show_chapter_tag() { form2_->Label28->visible = true; }
void ReaderWindow::set_chapter_tag(std::string_view tag) { put_text(form2_->Label28->caption, tag); }
void ReaderWindow::hide_chapter_tag() { form2_->Label28->visible = false; }

// ---------------------------------------------------------------- the progress bars

void ReaderWindow::set_chapter_bar(int maximum, int value) {
  // Callers pass the number of chapters and the selected place counted from 1, so the third of 12
  // chapters is 12 and 3.
  form2_->VScroll2->maximum = maximum;
  form2_->VScroll2->value = value;
}

void ReaderWindow::set_chapter_bar_value(int value) { form2_->VScroll2->value = value; }
int ReaderWindow::chapter_bar_value() const { return form2_->VScroll2->value; }
int ReaderWindow::chapter_bar_maximum() const { return form2_->VScroll2->maximum; }

void ReaderWindow::set_page_bar(int maximum, int value) {
  form2_->VScroll1->maximum = maximum;
  form2_->VScroll1->value = value;
}

void ReaderWindow::set_page_bar_maximum(int maximum) { form2_->VScroll1->maximum = maximum; }
void ReaderWindow::set_page_bar_value(int value) { form2_->VScroll1->value = value; }

void ReaderWindow::start_bars(int chapters) {
  forms::VScrollBar& pages = *form2_->VScroll1;
  // Only the chapter bar gets its maximum here; that of the page bar depends on the chapter and
  // comes with set_page_bar or set_page_bar_maximum.
  pages.minimum = 0;
  pages.value = 0;
  pages.visible = true;
  forms::VScrollBar& chapter_bar = *form2_->VScroll2;
  chapter_bar.minimum = 0;
  chapter_bar.maximum = chapters;
  chapter_bar.value = 0;
  chapter_bar.visible = true;
}

// ---------------------------------------------------------------- the return count

void ReaderWindow::set_return_count(int count) {
  // A count of 3 shows as \"R-3\". The label's visibility is not touched.
  form2_->Label29->caption = "R-" + std::to_string(count);
}

void ReaderWindow::show_return_count() { form2_->Label29->visible = true; }
void ReaderWindow::hide_return_count() { form2_->Label29->visible = false; }
std::string ReaderWindow::return_count_text() const { return form2_->Label29->caption; }
bool ReaderWindow::return_count_shown() const { return form2_->Label29->visible; }

// ---------------------------------------------------------------- comment and footnote labels

void ReaderWindow::show_comment_labels(std::string_view file, std::string_view page_number,
                                       std::string_view comment_number) {
  Form2& f = *form2_;
  f.Label32->caption = page_number;
  f.Label30->caption = file;
  // Label31 is also the comment bar and Label33 the footnote label, so this replaces whatever
  // those showed.
  for (forms::Label* l : {f.Label30, f.Label31, f.Label32, f.Label33}) l->visible = true;
  f.Label33->caption = comment_number;
}

void ReaderWindow::hide_page_labels() {
  Form2& f = *form2_;
  // The four labels shared by the comment display, the comment bar and the footnote label go
  // together. Their captions stay, so a label must be given its new text when it is shown again.
  for (forms::Label* l : {f.Label30, f.Label31, f.Label32, f.Label33}) l->visible = false;
}

void ReaderWindow::show_comment_bar(bool shown) { form2_->Label31->visible = shown; }

void ReaderWindow::show_footnote_label(std::string_view caption) {
  form2_->Label33->caption = caption;
  form2_->Label33->visible = true;
}

void ReaderWindow::hide_footnote_label() { form2_->Label33->visible = false; }

// ---------------------------------------------------------------- the text lines

std::string ReaderWindow::line_text(int k) const { return line_label(*form2_, k).caption; }
// Only the text changes. A highlighted line keeps its colours under the new text until
// reset_line_colours is called.
void ReaderWindow::set_line_text(int k, std::string_view text) { line_label(*form2_, k).caption = text; }

void ReaderWindow::highlight_line(int k) {
  forms::Label& l = line_label(*form2_, k);
  // The colours are those last chosen by set_marker_colours or set_hit_colours, so one of them
  // belongs before this call. A line highlighted earlier is not reset.
  l.back_colour = state_.colours.highlight_back_colour;
  l.fore_colour = state_.colours.highlight_fore_colour;
}

void ReaderWindow::reset_line_colours() {
  // All 18 lines go back to the text colours, so the caller need not know which one was
  // highlighted.
  for (int k = 1; k <= 18; ++k) {
    forms::Label& l = line_label(*form2_, k);
    l.back_colour = state_.colours.text_back_colour;
    l.fore_colour = state_.colours.text_fore_colour;
  }
}

void ReaderWindow::set_marker_colours() {
  core::ColourSettings& c = state_.colours;
  // Stores the choice only; no line changes until highlight_line. Without a colour display the
  // pair is 0 on 7.
  c.highlight_back_colour = c.colour_display ? 3 : 7;
  c.highlight_fore_colour = 0;
}

void ReaderWindow::set_hit_colours() {
  core::ColourSettings& c = state_.colours;
  // On a colour display a hit differs from a marked line, 14 on 12 against 0 on 3; without one
  // both are 0 on 7.
  c.highlight_back_colour = c.colour_display ? 12 : 7;
  c.highlight_fore_colour = c.colour_display ? 14 : 0;
}

void ReaderWindow::show_page_text(bool shown) { form2_->Frame2->visible = shown; }

// ---------------------------------------------------------------- colours

namespace {

// The controls the frame colours go to, and those the text colours go to after them.
std::vector<forms::Control*> frame_controls(Form2& f) {
  std::vector<forms::Control*> out;
  // The text lines and Frame2 are in this list and in the one below, so whichever colours are
  // applied last are the ones seen on them.
  for (int k = 1; k <= 18; ++k) out.push_back(&line_label(f, k));
  for (forms::Control* c :
       std::initializer_list<forms::Control*>{f.Frame2, f.Label19, f.Label20, f.Label21, f.Label22,
                                              f.Label23, f.Label24, f.Label25, f.Label26, f.Label28,
                                              f.Label32, f.Label33, f.Frame1, f.List1, f.List3})
    out.push_back(c);
  return out;
}

std::vector<forms::Control*> text_controls(Form2& f) {
  std::vector<forms::Control*> out;
  for (int k = 1; k <= 18; ++k) out.push_back(&line_label(f, k));
  out.push_back(f.Frame2);
  return out;
}

}  // namespace

// This also paints the text lines and their frame, so the text colours have to be applied again
// after it or the page keeps the frame colours.
void ReaderWindow::apply_frame_colours() {
  auto& s = ui_.display_settings;
  core::ColourSettings& c = state_.colours;
  bool colour = c.colour_display;
  s[forms::display::access_key_fore] = 15;
  s[forms::display::menu_back] = 7;
  s[forms::display::menu_fore] = 0;
  // Without a colour display the selected entry is the menu's own pair reversed: 7 on 0 against 0
  // on 7.
  s[forms::display::selected_back] = colour ? 4 : 0;
  s[forms::display::selected_fore] = colour ? 14 : 7;
  s[forms::display::three_d] = colour ? -1 : 0;
  // Both settings are corrected in the shared state too, so a value of 20 is painted and kept as
  // 0.
  int back = clamp_colour(c.frame_back_colour);
  int fore = clamp_colour(c.frame_fore_colour);
  for (forms::Control* control : frame_controls(*form2_)) {
    control->back_colour = back;
    control->fore_colour = fore;
  }
}

void ReaderWindow::apply_text_back_colour() {
  // Highlighted lines are painted over as well, since all 18 lines are in the list.
  int back = clamp_colour(state_.colours.text_back_colour);
  for (forms::Control* c : text_controls(*form2_)) c->back_colour = back;
}

void ReaderWindow::apply_text_fore_colour() {
  int fore = clamp_colour(state_.colours.text_fore_colour);
  for (forms::Control* c : text_controls(*form2_)) c->fore_colour = fore;
}

void ReaderWindow::step_text_fore_colour() {
  // May leave 16 for a moment; the apply call brings it back to 0 and stores that.
  // step_text_back_colour works the same way.
  ++state_.colours.text_fore_colour;
  apply_text_fore_colour();
}

void ReaderWindow::step_text_back_colour() {
  ++state_.colours.text_back_colour;
  apply_text_back_colour();
}

// ---------------------------------------------------------------- chapter-select mode

void ReaderWindow::enable_menus(bool enabled) {
  Form2& f = *form2_;
  for (forms::MenuItem* m : {f.men, f.menoverview, f.menspecial, f.menxtra}) m->enabled = enabled;
}

void ReaderWindow::set_chapter_select_mode(bool on) {
  Form2& f = *form2_;
  // Turning the mode off does more than undo turning it on, so open_chapter first asks whether it
  // is on.
  chapter_select_mode_ = on;
  // What the mode switches off while a chapter is chosen, and back on after.
  f.Frame3->visible = on;
  // These controls are disabled but stay visible. Label25 needs to, since it carries the key hint
  // while the mode is on.
  f.Label22->enabled = !on;
  f.Label25->enabled = !on;
  f.Label29->enabled = !on;
  enable_menus(!on);
  f.List1->enabled = !on;
  if (on) {
    hide_page_labels();
    f.Label25->caption = "[ ESC = EXIT ] / [ Return = Select ]";
    // The page list stays empty when the mode ends; open_chapter is what fills it again.
    f.List1->clear();
    apply_text_back_colour();
    return;
  }
  // Both lists and both bars are made visible without regard to what they were before, which also
  // brings back what clear_for_overview hid. The status text replaces the key hint.
  f.File1->visible = false;
  show_reading_status();
  f.List1->visible = true;
  f.List3->visible = true;
  f.VScroll1->visible = true;
  f.VScroll2->visible = true;
}

// ---------------------------------------------------------------- surfaces and controls

forms::Label& ReaderWindow::text_line(int k) { return line_label(*form2_, k); }
forms::PictureBox& ReaderWindow::word_pick_picture() { return *form2_->Picture1; }
forms::PictureBox& ReaderWindow::overview_picture() { return *form2_->Picture2; }
bool ReaderWindow::overview_shown() const { return form2_->Picture2->visible; }

void ReaderWindow::clear_for_overview(bool wide) {
  Form2& f = *form2_;
  // Nothing here is undone by a matching call: set_chapter_select_mode(false) enables the menus
  // and the page heading again and shows the lists and bars.
  enable_menus(false);
  f.List1->visible = false;
  f.Label22->enabled = false;
  if (wide) {
    for (forms::Control* c : std::initializer_list<forms::Control*>{f.List1, f.List3, f.VScroll1, f.VScroll2})
      c->visible = false;
  }
}

forms::ListBox& ReaderWindow::book_list() { return *form2_->List2; }
forms::FileList& ReaderWindow::program_list() { return *form2_->File1; }
forms::Timer& ReaderWindow::start_timer() { return *form2_->Timer1; }

void ReaderWindow::show_stop_button() {
  // The button takes the focus so that Enter and Esc reach its key handler. From then on, moving
  // the focus elsewhere counts as a request to stop.
  form2_->Command1->visible = true;
  ui_.set_focus(*form2_->Command1);
}

void ReaderWindow::hide_stop_button() { form2_->Command1->visible = false; }

}  // namespace reader
