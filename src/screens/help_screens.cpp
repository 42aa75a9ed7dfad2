/*
 * Builds the texts of the help and information boxes and connects them, and the overview chart, to
 * the reader window's menus and the O key. The texts are put together anew at each showing, so the
 * versions and book title come from the current state. Drawing characters are single byte codes,
 * not Unicode.
 */
#include "screens/help_screens.hpp"

#include <string>

#include "core/core.hpp"
#include "core/state.hpp"
#include "forms/menu.hpp"
#include "forms/ui.hpp"
#include "reader/reader_window.hpp"
#include "records/book_records.hpp"
#include "text/number_text.hpp"

namespace screens {
namespace {

std::string glyph(unsigned char c) { return std::string(1, static_cast<char>(c)); }

const std::string kArrow = glyph(196) + glyph(16);  // ─►

}  // namespace

// overview is built before core_, following the order of the members, so it is given the parameter
// and not the member.
HelpScreens::HelpScreens(core::Core& core, annotations::Marks& marks)
    : overview(core, marks), core_(core) {
  const reader::ReaderMenus& menus = core_.window.menus();
  menus.help.attach([this] { show_help(); });
  menus.about.attach([this] { show_information(); });
  menus.overview.attach([this] { show_overview(); });
  core_.window.quick_keys.attach('O', [this] { show_overview(); });
}

std::string HelpScreens::help_text() const {
  const std::string rule(26, static_cast<char>(196));
  // Codes 24 to 27 are the up, down, right and left arrows of the same character set.
  return "    H = Quick Key Help   \r" + rule + "\r=   =  Foreground Color\r" +
         "-   =  Background Color\r" + rule + "\rSpace       = Line Marker\r" + glyph(27) +
         " or Return = Next Chapter\r" + glyph(25) + " or " + glyph(26) + "      = Next Page\r" +
         glyph(24) + " = Previous Page or Chap\r" + "Tab = Chap or Page Toggle\r" + rule +
         "\rPg Dn / Pg Up / Home / End\r" + rule + "\rClick on Word  = HypSearch\r" + rule +
         "\r[Esc-Exit]  [Alt/M - Menu]";
}

void HelpScreens::show_help() {
  core_.ui.message_box(help_text(), forms::box::ok_only, core_.state.discovery.program_version);
}

std::string HelpScreens::information_text() const {
  const std::string rule(27, static_cast<char>(196));
  std::string text = "         Program \r    " + std::string(copyright_line) + "\r";
  if (*maker_line != '\0') text += std::string(maker_line) + "\r";
  const core::State& state = core_.state;
  text += "Book Reader   " + kArrow + " " + state.discovery.program_version + "\r";
  // The version is that of the page record now in the page buffer.
  text += "Data Version  " + kArrow + " " +
          text::number_plain(records::ConstPageRecord(state.buffers.page).data_version()) + "\r";
  text += rule + "\r           Data            \r  Covered by Separate (c)\r";
  if (!state.book.book_title_line.empty()) {
    const std::string& t = state.book.book_title_line;  // kept trimmed by open_book
    // Takes the last four characters, so a title ending in 1999 shows 1999. The size test matters:
    // for a shorter title size() - 4 would wrap round and substr would throw.
    text += "    Process Date" + kArrow + " " + (t.size() > 4 ? t.substr(t.size() - 4) : t) + "\r";
  }
  // The first line alone decides whether the rule and heading appear, so the lines are to be
  // filled from the first on.
  if (*distributor_lines[0] != '\0')
    text += rule + "\r      Distributed by\r" + distributor_lines[0] + "\r";
  for (int i = 1; i < 6; ++i)
    if (*distributor_lines[i] != '\0') text += std::string(distributor_lines[i]) + "\r";
  return text + rule;
}

void HelpScreens::show_information() {
  core_.ui.message_box(information_text(), forms::box::ok_only, "Copyright (c) Notice");
}

}  // namespace screens
