// The menu bar in use: its shortcuts and Alt+letter, the keys and presses of an open menu,
// picking an item, and drawing the bar and the open drop-down. The menus have no loop of their
// own: the dispatch hands them each key and press first.
#include "forms/ui.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "forms/keys.hpp"

namespace forms {

namespace {

// Where the open menu's drop-down stands: the drawing and the presses on it use the same layout.
struct DropDown {
  // The box in screen cells, borders included; text_width is the part between the side borders.
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int text_width = 0;
  // Hidden items get no row, so a row number must be looked up here before it can index the items.
  std::vector<int> rows;  // item index of each row
};

std::string shortcut_text(int code) {
  if (code >= key::f1 && code <= key::f12) return "F" + std::to_string(code - key::f1 + 1);
  return {};
}

// The width comes from the widest visible item: caption, plus a gap of 3 and the shortcut's text
// if it has one. For "&Help" with F1 that is 4 + 3 + 2 = 9; a blank at each end makes text_width
// 11, and the borders make width 13.
DropDown layout_drop_down(const Form& form, const MenuBar& bar, int menu) {
  DropDown d;
  const MenuItem& top = *bar.menus()[static_cast<std::size_t>(menu)];
  int longest = 0;
  for (std::size_t i = 0; i < top.items().size(); ++i) {
    const MenuItem& item = *top.items()[i];
    if (!item.visible) continue;
    d.rows.push_back(static_cast<int>(i));
    int w = static_cast<int>(item.plain_caption().size());
    if (item.shortcut != 0) w += 3 + static_cast<int>(shortcut_text(item.shortcut).size());
    longest = std::max(longest, w);
  }
  d.text_width = longest + 2;
  d.width = d.text_width + 2;
  d.height = static_cast<int>(d.rows.size()) + 2;
  // The left border stands one cell before the entry's caption, moved left if the box would pass
  // the screen's right edge. The limit to 0 comes last, so a box wider than the screen keeps its
  // left side in view.
  d.left = std::min(form.left + bar.menu_column(static_cast<std::size_t>(menu)) - 1,
                    screen_width - d.width);
  d.left = std::max(d.left, 0);
  d.top = form.top + (form.border_style == BorderStyle::none ? 0 : 1) + 1;
  return d;
}

}  // namespace

// The test for an existing bar must come before menu_bar(), which would create one and so take the
// form's first row. Null means that no menu can take input now.
MenuBar* Ui::active_menu_bar() const {
  if (forms_hidden_) return nullptr;
  Form* f = active_form();
  if (f == nullptr || !f->has_menu_bar() || !accepts_input(*f)) return nullptr;
  return &f->menu_bar();
}

// Returns true when the key opened a menu or picked an item. An Alt+letter that matches no entry
// returns false without trying the function keys.
bool Ui::menu_shortcut(const KeyEvent& key) {
  MenuBar* bar = active_menu_bar();
  if (bar == nullptr) return false;
  const auto& menus = bar->menus();
  bool alt_letter = (key.shift & shift_state::alt) != 0 && key.code >= 'A' && key.code <= 'Z';
  if (alt_letter) {
    for (std::size_t i = 0; i < menus.size(); ++i) {
      if (menus[i]->visible && menus[i]->enabled && menus[i]->access_character() == key.code) {
        open_menu_at(static_cast<int>(i));
        return true;
      }
    }
    return false;
  }
  if (key.shift != 0 || key.code < key::f1 || key.code > key::f12) return false;
  for (auto& menu : menus) {
    // A hidden or disabled top entry also switches off the shortcuts of its items. Among the rest,
    // the first match in bar order wins.
    if (!menu->visible || !menu->enabled) continue;
    for (auto& item : menu->items()) {
      if (item->shortcut == key.code && item->selectable()) {
        pick_menu_item(*item);
        return true;
      }
    }
  }
  return false;
}

// Starting from -1, a step of +1 lands on the first selectable item. If there is none, the menu is
// open with menu_item_ still at -1.
void Ui::open_menu_at(int index) {
  open_menu_ = index;
  menu_item_ = -1;
  move_menu_selection(1);
}

void Ui::close_menu() {
  open_menu_ = -1;
  menu_item_ = -1;
}

// The menu is closed before the action goes to post, and an item without a command closes it all
// the same.
void Ui::pick_menu_item(MenuItem& item) {
  close_menu();
  if (item.action()) post(item.action());
}

void Ui::move_menu_selection(int step) {
  MenuBar* bar = active_menu_bar();
  if (bar == nullptr || open_menu_ < 0) return;
  const auto& items = bar->menus()[static_cast<std::size_t>(open_menu_)]->items();
  int n = static_cast<int>(items.size());
  int i = menu_item_;
  // At most n steps are tried, so a menu with nothing selectable ends the loop and keeps the
  // selection as it was.
  for (int tries = 0; tries < n; ++tries) {
    // Adding n before the second remainder keeps the index from going negative: with 5 items, a
    // step of -1 from 0 gives -1, then 4.
    i = ((i + step) % n + n) % n;
    if (items[static_cast<std::size_t>(i)]->selectable()) {
      menu_item_ = i;
      return;
    }
  }
}

// Handles a key while a menu is open; open_menu_ must be a valid index, as it is used unchecked
// once the bar is found. If the bar can no longer take input, the menu closes and the key is
// reported as unused.
bool Ui::menu_key(const KeyEvent& key) {
  MenuBar* bar = active_menu_bar();
  if (bar == nullptr) {
    close_menu();
    return false;
  }
  const auto& menus = bar->menus();
  int n = static_cast<int>(menus.size());
  // Goes round the bar past hidden and disabled entries. If the open entry is the only usable one,
  // the walk comes back to it and opens it afresh, with the selection on its first selectable
  // item.
  auto switch_menu = [&](int step) {
    int i = open_menu_;
    for (int tries = 0; tries < n; ++tries) {
      i = ((i + step) % n + n) % n;
      if (menus[static_cast<std::size_t>(i)]->visible && menus[static_cast<std::size_t>(i)]->enabled) {
        open_menu_at(i);
        return;
      }
    }
  };
  MenuItem& menu = *menus[static_cast<std::size_t>(open_menu_)];
  switch (key.code) {
    case key::escape: close_menu(); return true;
    case key::left: switch_menu(-1); return true;
    case key::right: switch_menu(1); return true;
    case key::up: move_menu_selection(-1); return true;
    case key::down: move_menu_selection(1); return true;
    case key::enter:
      if (menu_item_ >= 0) {
        MenuItem& item = *menu.items()[static_cast<std::size_t>(menu_item_)];
        // The item's flags can change after it was selected, so they are tested again before the
        // pick.
        if (item.selectable()) pick_menu_item(item);
      }
      return true;
    default: break;
  }
  if (key.code >= key::f1 && key.code <= key::f12) {
    // The shortcut is looked for in the whole bar, not just in the open menu. The menu closes even
    // when no item has the key, and the result then tells the caller that the key is still unused.
    close_menu();
    return menu_shortcut(key);
  }
  if ((key.shift & shift_state::alt) != 0) {
    // Alt+letter can go straight from one menu to another. Without a match the menu just closes,
    // and the key counts as used either way.
    close_menu();
    menu_shortcut(key);
    return true;
  }
  bool access_key = (key.code >= 'A' && key.code <= 'Z') || (key.code >= '0' && key.code <= '9');
  if (access_key && (key.shift & shift_state::ctrl) == 0) pick_by_access_character(menu, key.code);
  return true;  // other keys do nothing while a menu is open
}

// A letter or digit in an open menu picks the item it is the access character of ("&2 -
// Comment"). When several items share it (information files "&12Notes" and "&1Intro"), each
// press moves the selection on to the next of them, and Enter picks.
void Ui::pick_by_access_character(MenuItem& menu, int ch) {
  const auto& items = menu.items();
  std::vector<int> matching;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i]->selectable() && items[i]->access_character() == ch)
      matching.push_back(static_cast<int>(i));
  if (matching.empty()) return;
  if (matching.size() == 1) {
    pick_menu_item(*items[static_cast<std::size_t>(matching.front())]);
    return;
  }
  // The matches were collected in ascending order, as upper_bound needs. With matches at 2 and 5,
  // the selection goes from 2 to 5 and from 5 back to 2; from -1 it goes to 2.
  auto next = std::upper_bound(matching.begin(), matching.end(), menu_item_);
  menu_item_ = next == matching.end() ? matching.front() : *next;
}

// True means that the event is used up. With no menu open, only a press on the bar's row is taken;
// with one open, every event is, wheel notches and releases included.
bool Ui::menu_mouse(const MouseEvent& mouse) {
  MenuBar* bar = active_menu_bar();
  if (bar == nullptr) return false;
  Form* form = active_form();
  int bar_row = form->top + (form->border_style == BorderStyle::none ? 0 : 1);
  bool on_bar = mouse.row == bar_row && mouse.col >= form->left && mouse.col < form->left + form->width;
  if (open_menu_ < 0) {
    if (!on_bar || mouse.kind != MouseEvent::Kind::press) return false;
    int i = bar->menu_at(mouse.col - form->left);
    if (i >= 0 && bar->menus()[static_cast<std::size_t>(i)]->enabled) open_menu_at(i);
    return true;
  }
  if (on_bar) {
    if (mouse.kind == MouseEvent::Kind::press) {
      int i = bar->menu_at(mouse.col - form->left);
      // A press on the entry that is already open closes it, as does one on an empty part of the
      // bar or on a disabled entry.
      if (i == open_menu_ || i < 0 || !bar->menus()[static_cast<std::size_t>(i)]->enabled)
        close_menu();
      else
        open_menu_at(i);
    }
    return true;
  }
  DropDown d = layout_drop_down(*form, *bar, open_menu_);
  // Row 0 is the first line below the top border. The border itself counts as outside, so a press
  // on it closes the menu.
  int r = mouse.row - d.top - 1;
  bool inside = mouse.col > d.left && mouse.col < d.left + d.width - 1 && r >= 0 &&
                r < static_cast<int>(d.rows.size());
  if (!inside) {
    if (mouse.kind == MouseEvent::Kind::press) close_menu();
    return true;
  }
  MenuItem& item = *bar->menus()[static_cast<std::size_t>(open_menu_)]->items()[static_cast<std::size_t>(d.rows[static_cast<std::size_t>(r)])];
  if (!item.selectable()) return true;
  menu_item_ = d.rows[static_cast<std::size_t>(r)];
  // Any mouse event over a selectable item moves the selection there, but only a release picks it.
  // So a press on the bar and a release over an item are enough to run its command.
  if (mouse.kind == MouseEvent::Kind::release) pick_menu_item(item);
  return true;
}

// The form must have a menu bar, since the pointer is used without a test.
void Ui::draw_menu_bar(const Form& form) {
  const MenuBar& bar = *form.menu_bar_if_any();
  int row = form.top + (form.border_style == BorderStyle::none ? 0 : 1);
  int back = display_settings[display::menu_back];
  int fore = display_settings[display::menu_fore];
  screen_.fill(form.left, row, form.width, 1, ' ', fore, back);
  // open_menu_ refers to the active form's bar; without this test, an entry with the same index in
  // another form would be drawn as open.
  bool is_active = &form == active_form();
  for (std::size_t i = 0; i < bar.menus().size(); ++i) {
    const MenuItem& menu = *bar.menus()[i];
    if (!menu.visible) continue;
    int col = form.left + bar.menu_column(i);
    bool open = is_active && static_cast<int>(i) == open_menu_;
    int b = open ? display_settings[display::selected_back] : back;
    int f = open ? display_settings[display::selected_fore] : menu.enabled ? fore : 8;
    // The blanks before and after the caption take the entry's colours, so the highlight covers
    // the same cells that menu_at counts as a hit.
    screen_.put(col - 1, row, ' ', f, b);
    std::string plain = menu.plain_caption();
    screen_.write_text(col, row, plain, f, b);
    screen_.put(col + static_cast<int>(plain.size()), row, ' ', f, b);
    auto amp = menu.caption.find('&');
    // Dropping the "&" moves the access letter into its place: in "E&xit" it stands at 1, and so
    // does the "x" of the plain caption.
    if (amp != std::string::npos && menu.enabled && !open)
      screen_.put(col + static_cast<int>(amp), row,
                  static_cast<unsigned char>(plain[amp]), display_settings[display::access_key_fore], b);
  }
}

void Ui::draw_drop_down(const Form& form) {
  const MenuBar& bar = *form.menu_bar_if_any();
  DropDown d = layout_drop_down(form, bar, open_menu_);
  int back = display_settings[display::menu_back];
  int fore = display_settings[display::menu_fore];
  screen_.fill(d.left, d.top, d.width, d.height, ' ', fore, back);
  draw_box(screen_, d.left, d.top, d.width, d.height, fore, back);
  const MenuItem& top = *bar.menus()[static_cast<std::size_t>(open_menu_)];
  for (std::size_t r = 0; r < d.rows.size(); ++r) {
    int i = d.rows[r];
    const MenuItem& item = *top.items()[static_cast<std::size_t>(i)];
    int y = d.top + 1 + static_cast<int>(r);
    if (item.separator()) {
      // The tees replace the side borders on this row, so that the separator joins the frame.
      screen_.put(d.left, y, glyph::tee_left, fore, back);
      for (int c = 1; c < d.width - 1; ++c) screen_.put(d.left + c, y, glyph::horizontal, fore, back);
      screen_.put(d.left + d.width - 1, y, glyph::tee_right, fore, back);
      continue;
    }
    bool selected = i == menu_item_;
    int b = selected ? display_settings[display::selected_back] : back;
    int f = selected ? display_settings[display::selected_fore] : item.enabled ? fore : 8;
    std::string plain = item.plain_caption();
    std::string shortcut = shortcut_text(item.shortcut);
    std::string line = " " + plain;
    // The caption's field leaves room for the shortcut and a closing blank, so the shortcuts end
    // in the same column. With text_width 11 and "F1", the field is 8 cells.
    line = fit_text(line, d.text_width - static_cast<int>(shortcut.size()) - 1) + shortcut + " ";
    screen_.write_text(d.left + 1, y, line, f, b);
    auto amp = item.caption.find('&');
    if (amp != std::string::npos && item.enabled && !selected)
      screen_.put(d.left + 2 + static_cast<int>(amp), y, static_cast<unsigned char>(plain[amp]),
                  display_settings[display::access_key_fore], b);
  }
}

}  // namespace forms
