#pragma once
// The reader window Form2: the full-screen form with the chapter list, the page list, the 18
// text lines of the page on display, the title and status lines and their companions, and the
// display operations every navigation path ends in: open_chapter, show_page, draw_page_lines.
#include <array>
#include <cstdint>

#include "forms/form.hpp"
#include "reader/quick_keys.hpp"

namespace app {
class App;
}

namespace reader {

// Form2 and the controls it holds, under the names of its layout.
struct Form2 : forms::Form {
  Form2();
  forms::Frame* Frame1;
  forms::Frame* Frame2;
  std::array<forms::Label*, 19> line{};  // Label1..Label18 at line[1..18]
  forms::Frame* Frame3;
  forms::Label* Label20;
  forms::Label* Label22;
  forms::ListBox* List3;
  forms::ListBox* List1;
  forms::VScrollBar* VScroll2;
  forms::VScrollBar* VScroll1;
  forms::Label* Label21;
  forms::Label* Label23;
  forms::Label* Label24;
  forms::Label* Label25;
  forms::Label* Label26;
  forms::Label* Label28;
  forms::Label* Label31;
  forms::Label* Label32;
  forms::Label* Label33;
  forms::Label* Label30;
  forms::Label* Label19;
  forms::Label* Label29;
  forms::ListBox* List2;
  forms::FileList* File1;
  forms::PictureBox* Picture1;
  forms::PictureBox* Picture2;
  forms::CommandButton* Command1;
  forms::Timer* Timer1;

  // The menu bar, in the order of its layout. The window owns the entries (their captions,
  // shortcuts and places); the subsystem each command belongs to attaches it.
  static constexpr std::size_t menu_array_size = 20;
  forms::MenuItem* men;
  forms::MenuItem* menhelp;
  forms::MenuItem* minfo;
  forms::MenuItem* prinscreen;
  forms::MenuItem* screedisk;
  forms::MenuItem* setmark;
  forms::MenuItem* gomark;
  forms::MenuItem* newbook;
  forms::MenuItem* mensearch;
  forms::MenuItem* retsearch;
  forms::MenuItem* coun;
  forms::MenuItem* defsave;
  forms::MenuItem* menoriginal;
  forms::MenuItem* mono;
  forms::MenuItem* install;
  forms::MenuItem* menexit;
  forms::MenuItem* infofiles;
  std::array<forms::MenuItem*, menu_array_size> mnufilearray{};
  forms::MenuItem* menoverview;
  forms::MenuItem* meneditfoot;
  forms::MenuItem* mensplitscreen;
  forms::MenuItem* mencomments;
  forms::MenuItem* menview;
  forms::MenuItem* menspecial;
  forms::MenuItem* menprint;
  forms::MenuItem* menbookdump;
  forms::MenuItem* mentrans;
  forms::MenuItem* menxtra;
  std::array<forms::MenuItem*, menu_array_size> mencomarray{};
  forms::MenuItem* mencoment;
  std::array<forms::MenuItem*, 10> mentarray{};

 private:
  void build_menu_bar();
};

class ReaderWindow {
 public:
  explicit ReaderWindow(app::App& app);
  Form2 form2;
  // The page list's single-letter commands, in the order they are tested.
  QuickKeys quick_keys;

  // Makes chapter c (chapter-list position from 1) current and fills the page list.
  void open_chapter(int c);
  // Shows page record r of the open book.
  void show_page(std::int64_t r);
  // Refreshes the 18 line labels and Label33 from the page buffer and the footnote pane.
  void draw_page_lines();
  // All 18 line labels back to the text colours.
  void reset_line_colours();
  // Repaints the line labels (the toolkit redraws from their state; kept as the named step).
  void refresh_lines() {}
  // Highlights the marked line after redrawing the page lines.
  void select_line();
  // The marker colours for the display mode.
  void set_marker_colours();
  void set_hit_colours();

  // Chapter-select mode on or off, with every state it sets.
  void set_chapter_select_mode(bool on);
  bool in_chapter_select_mode() const { return chapter_select_mode_; }

  // The chapter record of the current chapter, read from the directory buffer.
  std::int32_t first_page_before() const;
  std::int32_t last_page() const;
  std::int32_t page_count() const;

  // Reads chapter c's record into the directory buffer; gives its page count, bounded by what
  // the book file can hold.
  std::int32_t read_chapter_record(int c);

 private:
  app::App& app_;
  bool chapter_select_mode_ = true;  // Frame3 covers the text until the first chapter opens
};

}  // namespace reader
