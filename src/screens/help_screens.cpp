#include "screens/help_screens.hpp"

#include <string>

#include "app/app.hpp"
#include "text/number_text.hpp"

namespace screens {

HelpScreens::HelpScreens(app::App& app) : app_(app) {
  reader::Form2& f = app_.form2();
  f.menhelp->attach([this] { show_help(); });
  f.minfo->attach([this] { show_information(); });
  f.menview->attach([this] { show_overview(); });
  app_.reader.quick_keys.attach('O', [this] { show_overview(); });
}

void HelpScreens::show_help() {
  const std::string rule(26, static_cast<char>(196));
  const std::string text = "    H = Quick Key Help   \r" + rule + "\r=   =  Foreground Color\r" +
                           "-   =  Background Color\r" + rule + "\rSpace       = Line Marker\r" +
                           std::string(1, static_cast<char>(27)) + " or Return = Next Chapter\r" +
                           std::string(1, static_cast<char>(25)) + " or " +
                           std::string(1, static_cast<char>(26)) + "      = Next Page\r" +
                           std::string(1, static_cast<char>(24)) + " = Previous Page or Chap\r" +
                           "Tab = Chap or Page Toggle\r" + rule + "\rPg Dn / Pg Up / Home / End\r" +
                           rule + "\rClick on Word  = HypSearch\r" + rule +
                           "\r[Esc-Exit]  [Alt/M - Menu]";
  app_.ui.message_box(text, forms::box::ok_only, app_.program_version);
}

void HelpScreens::show_information() {
  const std::string rule(27, static_cast<char>(196));
  const std::string arrow = std::string{static_cast<char>(196), static_cast<char>(16)};
  std::string text = "         Program \r    Copyright (c) 2026 The Reader Developers\r";
  text += "Book Reader   " + arrow + " " + app_.program_version + "\r";
  text += "Data Version  " + arrow + " " +
          text::number_plain(records::ConstPageRecord(app_.page_buffer).data_version()) + "\r";
  text += rule + "\r           Data            \r  Covered by Separate (c)\r";
  if (!app_.book_title_line.empty()) {
    std::string t = app_.book_title_line;
    text += "    Process Date" + arrow + " " + (t.size() > 4 ? t.substr(t.size() - 4) : t) + "\r";
  }
  text += rule;
  app_.ui.message_box(text, forms::box::ok_only, "Copyright (c) Notice");
}

void HelpScreens::show_overview() {}

}  // namespace screens
