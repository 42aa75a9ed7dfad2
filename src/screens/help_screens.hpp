#pragma once
// The side screens of the reader window: the help box, the information box and the overview
// chart of the book.
#include <string>

#include "screens/overview.hpp"

namespace annotations {
class Marks;
}
namespace core {
struct Core;
}

namespace screens {

// The information box's lines of the program itself: the copyright line, and the maker and
// distributor lines (empty ones are left out of the box).
inline constexpr const char* copyright_line = "reader Copyright (c) 2026 The Reader Developers";
inline constexpr const char* maker_line = "";
inline constexpr const char* distributor_lines[6] = {"", "", "", "", "", ""};

class HelpScreens {
 public:
  HelpScreens(core::Core& core, annotations::Marks& marks);

  void show_help();
  void show_information();
  // The O key, "&Overview" (F10) and a click on the status line (the overview_requested
  // notice).
  void show_overview() { overview.draw_overview(); }

  // The boxes' texts exactly as shown, lines ended by CR.
  std::string help_text() const;
  std::string information_text() const;

  Overview overview;

 private:
  core::Core& core_;
};

}  // namespace screens
