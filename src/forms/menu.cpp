/*
 * Builds and searches the tree of menu entries. The bar owns its top entries and each entry owns
 * its items through unique_ptr, so a reference returned when one is added stays good while others
 * are added beside it. Searches run depth first in the order of adding and give null when nothing
 * matches. The bar's columns are worked out here too, so drawing and mouse hits agree.
 */
#include "forms/menu.hpp"

#include <cstdio>
#include <cstdlib>

namespace forms {

MenuItem::MenuItem(std::string name, std::string caption_, int shortcut_, int index_)
    : caption(std::move(caption_)), shortcut(shortcut_), index(index_), name_(std::move(name)) {}

// The test is on the stored function, so attaching an empty one leaves the item open for a later
// attach.
void MenuItem::attach(std::function<void()> action) {
  if (action_) {
    std::fprintf(stderr, "menu item %s: a command is attached twice\n", name_.c_str());
    std::abort();
  }
  action_ = std::move(action);
}

// Only the first "&" counts, and one at the very end of the caption gives 0.
char MenuItem::access_character() const {
  auto amp = caption.find('&');
  if (amp == std::string::npos || amp + 1 >= caption.size()) return 0;
  char c = caption[amp + 1];
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

std::string MenuItem::plain_caption() const {
  std::string out;
  for (char c : caption)
    if (c != '&') out.push_back(c);
  return out;
}

MenuItem& MenuItem::add(std::string name, std::string caption_, int shortcut_, int index_) {
  items_.push_back(std::make_unique<MenuItem>(std::move(name), std::move(caption_), shortcut_, index_));
  return *items_.back();
}

MenuItem* MenuItem::find(std::string_view name) {
  if (name_ == name) return this;
  for (auto& item : items_)
    if (MenuItem* found = item->find(name)) return found;
  return nullptr;
}

// Elements of an item array share their name, so the index must match as well; the search by name
// alone stops at the first of them.
MenuItem* MenuItem::find(std::string_view name, int index_) {
  if (name_ == name && index == index_) return this;
  for (auto& item : items_)
    if (MenuItem* found = item->find(name, index_)) return found;
  return nullptr;
}

MenuItem& MenuBar::add_menu(std::string name, std::string caption) {
  menus_.push_back(std::make_unique<MenuItem>(std::move(name), std::move(caption)));
  return *menus_.back();
}

MenuItem* MenuBar::find(std::string_view name) {
  for (auto& menu : menus_)
    if (MenuItem* found = menu->find(name)) return found;
  return nullptr;
}

MenuItem* MenuBar::find(std::string_view name, int index) {
  for (auto& menu : menus_)
    if (MenuItem* found = menu->find(name, index)) return found;
  return nullptr;
}

// Top entries stand two cells apart, starting at column 1; hidden ones take no room.
int MenuBar::menu_column(std::size_t i) const {
  int col = 1;
  for (std::size_t k = 0; k < i && k < menus_.size(); ++k)
    if (menus_[k]->visible) col += static_cast<int>(menus_[k]->plain_caption().size()) + 2;
  return col;
}

// An entry's hit range takes in one blank on each side of its caption. With "&File" first, its
// text starts at column 1 and it covers columns 0 to 5; the next entry's text starts at 7 and its
// range at 6.
int MenuBar::menu_at(int col) const {
  for (std::size_t i = 0; i < menus_.size(); ++i) {
    if (!menus_[i]->visible) continue;
    int start = menu_column(i) - 1;
    int end = start + static_cast<int>(menus_[i]->plain_caption().size()) + 2;
    if (col >= start && col < end) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace forms
