#pragma once
// Notices: what the reader window and the position service tell the parts above them (the book
// store and the subsystems), which subscribe when they are built, the way they attach their
// commands to menu items and quick keys. Nothing calls upwards; a notice is published and every
// subscriber runs, in the order they subscribed.
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace core {

template <class... Args>
class Notice {
 public:
  using Listener = std::function<void(Args...)>;

  void subscribe(Listener listener) { listeners_.push_back(std::move(listener)); }
  void publish(Args... args) const {
    for (const Listener& listener : listeners_) listener(args...);
  }

 private:
  std::vector<Listener> listeners_;
};

struct Notices {
  // The open book was truncated or replaced while open (found at a page display): its chapter
  // list no longer fits it.
  Notice<> book_changed;
  // The books were read afresh (start-up, a book changed while open, after an install or a
  // translation), before the first of them is opened.
  Notice<> books_reloaded;
  // open_book has made a book the open one.
  Notice<> book_opened;
  // The book list was left with Enter (a book opened) or Esc.
  Notice<> book_list_closed;
  // A text line was selected: its 60 characters as stored.
  Notice<std::string_view> line_selected;
  // A key or a press in the page list asked the running search to stop.
  Notice<> search_stop_requested;
  // A click on the status line, while the overview is not shown.
  Notice<> overview_requested;
  // A click on the title line while the overview is shown.
  Notice<> title_clicked_over_overview;
};

}  // namespace core
