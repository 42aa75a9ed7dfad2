/*
 * Builds the reader window on a grid of 80 by 25 character cells: the constructor places the
 * controls and a private builder fills the menu bar. Each control or entry is created inside its
 * parent, and its address is stored in a member of Form2 so that the reader window's own sources
 * can reach it by name. Several controls share the same cells and start hidden, so the screen
 * changes by switching visibility rather than by moving things. No behaviour is attached here;
 * Navigation, for one, connects its handlers to these controls later.
 */
#include "reader/form2.hpp"

#include <string>

#include "forms/keys.hpp"

namespace reader {

using forms::Align;

// Positions are left, top, width and height in cells, and a control added to a frame counts from
// that frame. Most pointer members have no initial value, so each must be assigned in this body or
// in build_menu_bar() before it is used.
Form2::Form2() : forms::Form("Form2", 0, 0, 80, 25) {
  back_colour = 7;
  fore_colour = 0;
  build_menu_bar();  // the menu bar takes the first row
  // The menu bar uses one of the 25 rows, which leaves 24 for this frame.
  Frame1 = &add<forms::Frame>("Frame1", 0, 0, 80, 24);
  Frame2 = &add<forms::Frame>("Frame2", 16, 2, 62, 20);
  // Label k stands in row k - 1 of Frame2, so line[1] is row 0 and line[18] is row 17. line[0]
  // stays null, which keeps the index equal to the line marker's 1 to 18.
  for (int k = 1; k <= 18; ++k)
    line[static_cast<std::size_t>(k)] =
        &Frame2->add<forms::Label>("Label" + std::to_string(k), 0, k - 1, 60, 1);
  Frame3 = &add<forms::Frame>("Frame3", 16, 2, 62, 20);
  Label20 = &add<forms::Label>("Label20", 3, 2, 5, 1, Align::centre);
  Label20->caption = "Chap";
  Label22 = &add<forms::Label>("Label22", 9, 2, 5, 1);
  Label22->caption = "Page";
  // Both lists cover rows 3 to 20, List3 in columns 2 to 7 and List1 in columns 9 to 14. The
  // scroll bars take columns 1 and 15 on their outer sides.
  List3 = &add<forms::ListBox>("List3", 2, 3, 6, 18);
  List3->tab_index = 2;
  List1 = &add<forms::ListBox>("List1", 9, 3, 6, 18);
  List1->tab_index = 1;
  VScroll2 = &add<forms::VScrollBar>("VScroll2", 1, 3, 1, 18);
  VScroll1 = &add<forms::VScrollBar>("VScroll1", 15, 3, 1, 18);
  Label21 = &add<forms::Label>("Label21", 16, 1, 62, 1, Align::centre);
  Label23 = &add<forms::Label>("Label23", 1, 21, 5, 1, Align::right);
  Label24 = &add<forms::Label>("Label24", 7, 21, 5, 1, Align::right);
  Label25 = &add<forms::Label>("Label25", 20, 22, 53, 1, Align::centre);
  Label26 = &add<forms::Label>("Label26", 2, 22, 16, 1);
  Label26->visible = false;
  Label28 = &add<forms::Label>("Label28", 14, 1, 3, 1);
  Label28->visible = false;
  // Covers row 22 from column 16 to 77, the cells of Label25 and Label29, so it starts hidden. The
  // caption has 62 characters to fill the width exactly.
  Label31 = &add<forms::Label>("Label31", 16, 22, 62, 1);
  Label31->caption = std::string(62, static_cast<char>(219));
  Label31->visible = false;
  // Lies over Label23 and Label24, which use columns 1 to 5 and 7 to 11 of the same row.
  Label32 = &add<forms::Label>("Label32", 1, 21, 15, 1);
  Label32->visible = false;
  Label33 = &add<forms::Label>("Label33", 1, 22, 15, 1);
  Label33->visible = false;
  // Has exactly the place of Label21, with the form's two colours exchanged.
  Label30 = &add<forms::Label>("Label30", 16, 1, 62, 1);
  Label30->back_colour = 0;
  Label30->fore_colour = 7;
  Label30->visible = false;
  Label19 = &add<forms::Label>("Label19", 1, 1, 23, 1);
  Label19->visible = false;
  Label29 = &add<forms::Label>("Label29", 74, 22, 4, 1);
  Label29->back_colour = 3;
  Label29->visible = false;
  List2 = &add<forms::ListBox>("List2", 28, 3, 38, 18);
  List2->border = true;  // the book list floats over the page text
  List2->visible = false;
  File1 = &add<forms::FileList>("File1", 18, 3, 12, 18, "READ*.EXE");
  File1->visible = false;
  // Both picture boxes have the same rectangle as Frame2, so showing one of them takes the place
  // of the page text.
  Picture1 = &add<forms::PictureBox>("Picture1", 16, 2, 62, 20, true);
  Picture1->visible = false;
  Picture2 = &add<forms::PictureBox>("Picture2", 16, 2, 62, 20, true);
  Picture2->visible = false;
  Picture2->tab_index = 0;
  // Centred on the page area: 41 + 12 / 2 and 16 + 62 / 2 both give column 47.
  Command1 = &add<forms::CommandButton>("Command1", 41, 18, 12, 3, "Esc - Stop");
  Command1->visible = false;
  Timer1 = &add<forms::Timer>("Timer1", 1);
}

// The ampersand marks an entry's access letter. These letters differ within each menu, and F1 to
// F10 are each used once, so check both when adding an entry.
void Form2::build_menu_bar() {
  forms::MenuBar& bar = menu_bar();
  men = &bar.add_menu("men", "&Menu");
  menhelp = &men->add("menhelp", "&Help", forms::key::f1);
  minfo = &men->add("minfo", "&About Program");
  men->add("s1", "-");
  prinscreen = &men->add("prinscreen", "&Print Screen", forms::key::f2);
  screedisk = &men->add("screedisk", "&Disk Screen Save", forms::key::f3);
  men->add("s2", "-");
  setmark = &men->add("setmark", "&Set Book Mark", forms::key::f4);
  gomark = &men->add("gomark", "&Go To Book Mark", forms::key::f5);
  newbook = &men->add("newbook", "&Book Select", forms::key::f6);
  men->add("s3", "-");
  mensearch = &men->add("mensearch", "&Find / HyperSearch", forms::key::f7);
  retsearch = &men->add("retsearch", "&Return to Hyp Start");
  coun = &men->add("coun", "&Word Line Count");
  men->add("s4", "-");
  defsave = &men->add("defsave", "&Current Color Save");
  menoriginal = &men->add("menoriginal", "&Original Color");
  mono = &men->add("mono", "&Mono Color");
  men->add("s5", "-");
  install = &men->add("install", "&Install New Book");
  men->add("s", "-");
  menexit = &men->add("menexit", "&Quit / Exit");

  infofiles = &bar.add_menu("infofiles", "&Information");
  infofiles->visible = false;
  // All the places are made now, blank and hidden. They share one name, and the last argument
  // tells them apart: it equals the position in the array.
  for (std::size_t i = 0; i < menu_array_size; ++i) {
    mnufilearray[i] = &infofiles->add("mnufilearray", "", 0, static_cast<int>(i));
    mnufilearray[i]->visible = false;
  }

  menoverview = &bar.add_menu("menoverview", "&View");
  meneditfoot = &menoverview->add("meneditfoot", "&Edit Footnote");
  mensplitscreen = &menoverview->add("mensplitscreen", "&Footnote Tog", forms::key::f8);
  mencomments = &menoverview->add("mencomments", "&Comments Toggle", forms::key::f9);
  menview = &menoverview->add("menview", "&Overview", forms::key::f10);

  menspecial = &bar.add_menu("menspecial", "&Functions");
  menprint = &menspecial->add("menprint", "&Print");
  menbookdump = &menspecial->add("menbookdump", "&Book Dump");
  mentrans = &menspecial->add("mentrans", "&Translate");

  menxtra = &bar.add_menu("menxtra", "&Xtra");
  menxtra->visible = false;
  for (std::size_t i = 0; i < menu_array_size; ++i) {
    mencomarray[i] = &menxtra->add("mencomarray", "", 0, static_cast<int>(i));
    mencomarray[i]->visible = false;
  }

  mencoment = &bar.add_menu("mencoment", "&Cmnts");
  mencoment->visible = false;
  // Entry 0 has the letter C, and entries 1 to 9 have their own digit as access key.
  mentarray[0] = &mencoment->add("mentarray", "&C - Comment", 0, 0);
  for (int i = 1; i <= 9; ++i)
    mentarray[static_cast<std::size_t>(i)] =
        &mencoment->add("mentarray", "&" + std::to_string(i) + " - Comment", 0, i);
}

}  // namespace reader
