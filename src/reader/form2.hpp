#pragma once
// The layout of the reader window Form2: the controls and menu entries under the names of its
// layout. Only the reader window's own sources see it; the rest of the reader works through
// the window's named operations (reader/reader_window.hpp).
#include <array>

#include "forms/form.hpp"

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

}  // namespace reader
