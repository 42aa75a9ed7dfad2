#pragma once
// Navigation and quick keys of the reader window: the page list's key and mouse handlers (the
// program's command dispatcher), the chapter list, the label clicks, chapter wrap, the line
// marker keys, the quick-key legend, and the two primitives that save and restore a reading
// position. The menu bar and the quick-key table belong to the reader window; the commands
// behind them to their subsystems.
#include <string>

namespace app {
class App;
}
namespace forms {
class Control;
}

namespace reader {

class Navigation {
 public:
  explicit Navigation(app::App& app);

  void select_next_chapter();
  void next_page();
  void go_to_location();
  void capture_location();
  void show_quick_key_legend();
  // The key code handed to the page list's key handler, as the menu entries and the return
  // count that act like a key do.
  void pass_key(int code);

  // The page's entry i (from 0) shown: show_page of first_page_before + i + 1.
  void show_selected_page();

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
  app::App& app_;
};

}  // namespace reader
