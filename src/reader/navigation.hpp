#pragma once
// Navigation and quick keys of the reader window: the page list's key and mouse handlers (the
// program's command dispatcher), the chapter list, the label clicks, chapter wrap, the line
// marker keys and the quick-key legend. The menu bar and the quick-key table belong to the
// reader window; the commands behind them to their subsystems.
#include <string>

namespace core {
struct Core;
struct State;
}  // namespace core
namespace forms {
class Control;
}

namespace reader {

class Position;
class ReaderWindow;

class Navigation {
 public:
  explicit Navigation(core::Core& core);

  void show_quick_key_legend();
  // The key code handed to the page list's key handler, as the menu entries and the return
  // count that act like a key do.
  void pass_key(int code);

  // The quick-key text of the legend, exactly as shown.
  static std::string quick_key_legend_text();

 private:
  void wire_page_list();
  void wire_chapter_list();
  void wire_labels();
  void page_list_key_down(int& code, int shift);
  void page_list_key_press(int& ch);
  void page_list_key_up(int& code, int shift);
  void page_list_got_focus();
  void page_list_mouse_down(int button);
  // A key or press in the page list while a search runs: the search is asked to stop.
  void request_search_stop();
  void chapter_list_got_focus();
  void chapter_list_key_down(int& code, int shift);
  void chapter_list_key_up();
  void open_selected_chapter();
  void title_line_click();
  void status_line_click();
  void line_marker_space();
  // A wheel notch over `list` (or the page text for the page list) handled as its Up or Down
  // key, when the list has the focus.
  void wheel_as_key(forms::Control& list, int direction);
  void marker_up();

  core::Core& core_;
  ReaderWindow& window_;
  Position& position_;
  core::State& state_;
};

}  // namespace reader
