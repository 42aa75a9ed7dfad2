#pragma once
// What the terminal's description (terminfo) says, read before curses starts, so a terminal
// that cannot carry the full-screen display is refused without anything written to it.
namespace forms::terminal {

enum class Description { usable, unknown, no_database, no_cursor_addressing };

// `term` is the terminal type (TERM); `fd` the terminal's file descriptor.
Description check_description(const char* term, int fd);

}  // namespace forms::terminal
