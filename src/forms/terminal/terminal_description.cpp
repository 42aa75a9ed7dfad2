#include "forms/terminal/terminal_description.hpp"

// Kept apart: <term.h> defines a macro for every capability name.
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

namespace forms::terminal {

Description check_description(const char* term, int fd) {
  int err = 0;
  if (setupterm(term, fd, &err) != OK)
    return err == 0 ? Description::unknown : Description::no_database;
  const char* cup = tigetstr("cup");
  const bool addressable = cup != nullptr && cup != reinterpret_cast<const char*>(-1);
  del_curterm(cur_term);
  return addressable ? Description::usable : Description::no_cursor_addressing;
}

}  // namespace forms::terminal
