#pragma once
// The failure traps of the program's operations: a run-time failure that leaves an operation
// carries the program location of the trap it passed first ("ErLine" in the exit report), and
// goes on to the trap of the event loop, which sends it to the exit report.
#include <utility>

#include "os/failure.hpp"

namespace core {

// The program locations the failure traps stand at ("ErLine" in the report).
namespace location {
inline constexpr int start_up = 1;
inline constexpr int check_disk_access = 2;
inline constexpr int scan_books = 3;
inline constexpr int open_book = 4;
inline constexpr int open_chapter = 5;
inline constexpr int show_page = 6;
inline constexpr int page_list_keys = 7;
inline constexpr int book_list_keys = 8;
inline constexpr int footnotes = 9;
inline constexpr int menu_command = 10;
inline constexpr int event_loop = 11;
inline constexpr int marks = 12;
inline constexpr int search = 13;
inline constexpr int figures = 14;
inline constexpr int hyperlinks = 15;
inline constexpr int install = 16;
inline constexpr int output = 17;
inline constexpr int comments = 18;
inline constexpr int overview = 19;
inline constexpr int charts = 20;
}  // namespace location

// Runs f; a failure that leaves it carries `where` as its program location unless an inner
// trap gave it one already.
template <class F>
decltype(auto) trapped(int where, F&& f) {
  try {
    return std::forward<F>(f)();
  } catch (os::Failure& failure) {
    if (failure.location() == 0) failure.set_location(where);
    throw;
  }
}

}  // namespace core
