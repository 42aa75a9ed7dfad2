#pragma once
// The reader window: the full-screen form with the chapter, page and book lists, the 18 text
// lines of the page on display, the title and status lines and their companions, the progress
// bars and the menu bar. Its controls keep their layout names inside reader/ (form2.hpp); the
// rest of the reader works through the named operations here: the lines of text around the
// page (status, return label, progress, headings, counts, title), the progress bars, the three
// lists, the line colours and the colour schemes' targets, chapter-select mode, and the
// surfaces and controls that other parts draw on or handle (the word-pick and overview
// pictures, the program list, the start timer, the text lines).
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "reader/quick_keys.hpp"

namespace core {
struct State;
}
namespace forms {
class FileList;
class Form;
class Label;
class ListBox;
class MenuItem;
class PictureBox;
class Timer;
class Ui;
}  // namespace forms

namespace reader {

struct Form2;

// The menu entries of the reader window under the commands they stand for. The window owns
// them (their captions, shortcuts and places); the subsystem each command belongs to attaches
// it.
struct ReaderMenus {
  static constexpr std::size_t array_size = 20;

  // "&Menu"
  forms::MenuItem& help;
  forms::MenuItem& about;
  forms::MenuItem& print_screen;
  forms::MenuItem& disk_screen_save;
  forms::MenuItem& set_book_mark;
  forms::MenuItem& go_to_book_mark;
  forms::MenuItem& book_select;
  forms::MenuItem& find;
  forms::MenuItem& return_to_start;
  forms::MenuItem& word_line_count;
  forms::MenuItem& colour_save;
  forms::MenuItem& original_colour;
  forms::MenuItem& mono_colour;
  forms::MenuItem& install;
  forms::MenuItem& quit;
  // "&Information": one entry for each information file.
  forms::MenuItem& information;
  std::array<forms::MenuItem*, array_size> information_files;
  // "&View"
  forms::MenuItem& edit_footnote;
  forms::MenuItem& footnote_toggle;
  forms::MenuItem& comments_toggle;
  forms::MenuItem& overview;
  // "&Functions"
  forms::MenuItem& print;
  forms::MenuItem& book_dump;
  forms::MenuItem& translate;
  // "&Xtra": one entry for each extra program.
  forms::MenuItem& extra;
  std::array<forms::MenuItem*, array_size> extra_programs;
  // "&Cmnts": the comment file and the sets 1..9.
  forms::MenuItem& comment_sets;
  std::array<forms::MenuItem*, 10> comment_files;
};

class ReaderWindow {
 public:
  ReaderWindow(forms::Ui& ui, core::State& state);
  ~ReaderWindow();
  ReaderWindow(const ReaderWindow&) = delete;
  ReaderWindow& operator=(const ReaderWindow&) = delete;

  // The form itself, to load, show and hide it.
  forms::Form& form();
  bool shown() const;
  // The layout, for the reader window's own parts in reader/.
  Form2& layout() { return *form2_; }
  const ReaderMenus& menus() const { return menus_; }
  // The page list's single-letter commands, in the order they are tested.
  QuickKeys quick_keys;

  // ---- the page list
  int page_count() const;
  int selected_page() const;  // from 0; −1 none
  void select_page(int index);
  std::string selected_page_label() const;
  std::string page_label(int index) const;
  // Emptied as the search does before its scan (hidden while it is cleared).
  void empty_page_list();
  void focus_page_list();
  bool page_list_focused() const;
  // Shown or hidden while other parts of the window are taken apart (the overview).
  void set_page_list_visible(bool visible);
  bool page_list_shown() const;

  // ---- the chapter list
  int chapter_count() const;
  int selected_chapter() const;  // from 0; −1 none
  void select_chapter(int index);
  std::string chapter_label(int index) const;
  std::string selected_chapter_label() const;
  void set_chapter_list_visible(bool visible);
  bool chapter_list_shown() const;
  bool chapter_list_focused() const;
  // The chapter list of a book just opened: its entries, the first selected, the chapter bar
  // at its start, in a list `width` cells wide.
  void fill_chapter_list(const std::vector<std::string>& labels, int width);

  // ---- the book list
  int book_count() const;
  int selected_book() const;  // from 0; −1 none
  void select_book(int index);
  std::string selected_book_title() const;

  // ---- the status line (row 23): the status text while reading, and other texts for a while
  std::string status_text() const;
  void set_status_text(std::string_view text);
  // Back to the status text of reading (Discovery::status_line).
  void show_reading_status();

  // ---- the return label (row 1, left): the text searched for or the link followed
  std::string return_label() const;
  // The caption alone; shown or not as it was.
  void set_return_label(std::string_view caption);
  void show_return_label(std::string_view caption);
  void show_return_label();
  void clear_return_label();
  bool return_label_shown() const;

  // ---- the progress label (row 23, left): "...Standby...", counters, "Finds-►"
  void show_progress(std::string_view text);
  void show_progress();  // with the text it holds
  void set_progress_text(std::string_view text);
  void hide_progress();   // the text kept
  void clear_progress();  // emptied and hidden
  std::string progress_text() const;
  bool progress_shown() const;
  // Empty and shown in the frame colours, as a scan starts it.
  void start_progress();

  // ---- headings, counts and the title line
  // "Chap" and "Page" above the lists; a scan shows the chapter and page it is at there.
  void set_chapter_heading(std::string_view text);
  // The page a scan is at, as number text (made straight into the heading: every page sets it).
  void set_page_heading_number(std::int64_t n);
  void restore_headings();
  // The page heading takes clicks (next page) except in chapter-select mode and the overview.
  bool page_heading_enabled() const;
  void set_chapter_count_text(std::string_view text);  // under the chapter list
  void set_page_count_number(std::int64_t n);          // under the page list
  void set_title_line(std::string_view text);
  std::string title_line() const;
  // The 12 characters left of the title line that the book output shows its chapters' tags in.
  void show_chapter_tag();
  void set_chapter_tag(std::string_view tag);
  void hide_chapter_tag();

  // ---- the progress bars beside the lists
  void set_chapter_bar(int maximum, int value);
  void set_chapter_bar_value(int value);
  int chapter_bar_value() const;
  int chapter_bar_maximum() const;
  void set_page_bar(int maximum, int value);
  void set_page_bar_maximum(int maximum);
  void set_page_bar_value(int value);
  // Both from 0, shown, as a scan starts them.
  void start_bars(int chapters);

  // ---- the return count label "R-n" (row 23, right)
  void set_return_count(int count);
  void show_return_count();
  void hide_return_count();
  std::string return_count_text() const;
  bool return_count_shown() const;

  // ---- the comment and footnote labels of the page
  // The comment file's name (empty for the book's own ".CMT"), the comment bar, the page's
  // and the comment's numbers, all shown.
  void show_comment_labels(std::string_view file, std::string_view page_number,
                           std::string_view comment_number);
  void hide_page_labels();
  void show_comment_bar(bool shown);
  void show_footnote_label(std::string_view caption);
  void hide_footnote_label();

  // ---- the text lines
  std::string line_text(int k) const;  // 1..18, as shown
  void set_line_text(int k, std::string_view text);
  // The line in the highlight colours.
  void highlight_line(int k);
  // All 18 lines back to the text colours.
  void reset_line_colours();
  // The highlight colours for the line marker, and for search hits.
  void set_marker_colours();
  void set_hit_colours();
  // The page text frame, hidden while a picture is drawn over it.
  void show_page_text(bool shown);

  // ---- colours: the frame colours on the frames, labels and lists; the text colours on the
  // 18 lines and their frame (values above 15 become 0)
  void apply_frame_colours();
  void apply_text_back_colour();
  void apply_text_fore_colour();
  void step_text_fore_colour();
  void step_text_back_colour();

  // ---- chapter-select mode, with every state it sets
  void set_chapter_select_mode(bool on);
  bool in_chapter_select_mode() const { return chapter_select_mode_; }

  // ---- what other parts draw on or handle
  forms::Label& text_line(int k);
  forms::PictureBox& word_pick_picture();
  forms::PictureBox& overview_picture();
  bool overview_shown() const;
  // The overview is drawn over the window: the top menus are off and the page list goes (the
  // chapter list and the bars too beside more chapters than the narrow chart holds).
  void clear_for_overview(bool wide);
  forms::ListBox& book_list();
  forms::FileList& program_list();
  forms::Timer& start_timer();
  // "Esc - Stop" while a book prints: shown with the focus, and hidden again.
  void show_stop_button();
  void hide_stop_button();

 private:
  // The top menus on or off.
  void enable_menus(bool enabled);

  forms::Ui& ui_;
  core::State& state_;
  std::unique_ptr<Form2> form2_;
  ReaderMenus menus_;
  bool chapter_select_mode_ = true;  // the chapter frame covers the text until the first chapter opens
};

}  // namespace reader
