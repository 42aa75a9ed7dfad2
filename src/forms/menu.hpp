#pragma once
// The menu bar of a form: top entries with an access letter ("&Menu" opens with Alt+M), their
// drop-down items with captions, "-" separator lines and shortcut keys (F1..F10) that work
// anywhere in the form. Items can be hidden or disabled; an item array is a run of items that
// share a handler and differ by their index.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace forms {

class MenuItem {
 public:
  MenuItem(std::string name, std::string caption, int shortcut = 0, int index = -1);

  const std::string& name() const { return name_; }
  std::string caption;  // "&Help"; "-" is a separator
  int shortcut = 0;     // key code of F1..F10, 0 for none
  int index = -1;       // position within an item array, −1 outside one
  bool visible = true;
  bool enabled = true;

  // The command behind the item. Each item has one owner, who attaches it once: a second
  // attach is a programming error and stops the program with the item's name.
  void attach(std::function<void()> action);
  bool attached() const { return static_cast<bool>(action_); }
  const std::function<void()>& action() const { return action_; }

  bool separator() const { return caption == "-"; }
  // The access character of "&Help" is 'H' (letters in upper case), of "&2 - Comment" and
  // "&12Notes" the digit '2' and '1'; 0 when there is none.
  char access_character() const;
  // The caption without its "&".
  std::string plain_caption() const;

  // Drop-down items of a top entry.
  MenuItem& add(std::string name, std::string caption, int shortcut = 0, int index = -1);
  const std::vector<std::unique_ptr<MenuItem>>& items() const { return items_; }
  MenuItem* find(std::string_view name);
  // Element `index` of the item array `name`.
  MenuItem* find(std::string_view name, int index);
  bool selectable() const { return visible && enabled && !separator(); }

 private:
  std::string name_;
  std::function<void()> action_;
  std::vector<std::unique_ptr<MenuItem>> items_;
};

class MenuBar {
 public:
  MenuItem& add_menu(std::string name, std::string caption);
  const std::vector<std::unique_ptr<MenuItem>>& menus() const { return menus_; }
  // A top entry or an item anywhere below it, by name (and array index).
  MenuItem* find(std::string_view name);
  MenuItem* find(std::string_view name, int index);
  // The screen column where top entry i starts, for drawing and mouse hits.
  int menu_column(std::size_t i) const;
  // Top entry under a column of the bar, or −1.
  int menu_at(int col) const;

 private:
  std::vector<std::unique_ptr<MenuItem>> menus_;
};

}  // namespace forms
