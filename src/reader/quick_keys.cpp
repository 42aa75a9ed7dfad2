/*
 * Maps a key letter to its place in the fixed order and runs the command attached there, if its
 * condition allows.
 */
#include "reader/quick_keys.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace reader {

std::size_t QuickKeys::slot(char letter) {
  auto at = std::find(order.begin(), order.end(), letter);
  // A letter not in the table gives order.size(), which callers must test before indexing: 'H'
  // gives 2, 'A' gives 16.
  return static_cast<std::size_t>(at - order.begin());
}

void QuickKeys::attach(char letter, std::function<void()> command, std::function<bool()> when) {
  std::size_t i = slot(letter);
  if (i == order.size() || entries_[i].command) {
    std::fprintf(stderr, "quick key %c: %s\n", letter,
                 i == order.size() ? "not a quick key" : "a command is attached twice");
    std::abort();
  }
  entries_[i] = {std::move(when), std::move(command)};
}

bool QuickKeys::run(int code) const {
  if (code < 'A' || code > 'Z') return false;
  std::size_t i = slot(static_cast<char>(code));
  if (i == order.size()) return false;
  const Entry& e = entries_[i];
  // A missing condition counts as true.
  if (!e.command || (e.when && !e.when())) return false;
  e.command();
  return true;
}

}  // namespace reader
