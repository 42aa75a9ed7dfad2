#pragma once
// The step language of `reader --script FILE`, one step per line:
//
//   # a comment                 (blank lines are skipped too)
//   key NAME [NAME ...]         keys by name: Down, PgDn, F6, Alt+M, Ctrl+Home, Shift+Tab, a, =
//   type TEXT                   the rest of the line, typed character by character (UTF-8)
//   press COL ROW [right]       mouse button pressed at a screen cell (columns 0..79, rows 0..24)
//   release COL ROW [right]     mouse button released
//   click COL ROW [right]       press and release
//   wheel COL ROW up|down       a wheel notch over a cell
//   wait MS                     lets MS milliseconds pass (timers fire)
//   dump                        prints the screen as it is at that point
//   busy key NAME [NAME ...]    keys meant for a long operation (a stop request during a scan)
//   busy press|release|click COL ROW [right]
//                               mouse steps meant for a long operation (the stop button)
//
// A busy step arrives once its step delay has passed on the script's clock, which moves on
// while a scan polls for input (`reader --script` moves it by a microsecond per poll, about a
// page of a scan); a wait just before it lets the scan run that much longer.
// At the end of the script the final screen is printed.
#include <istream>
#include <ostream>
#include <stdexcept>

#include "forms/script/script_backend.hpp"

namespace forms::script {

struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads the steps into the back end; "dump" steps print to `out`. Throws ScriptError with the
// line number for a step it does not know.
void load_script(ScriptBackend& backend, std::istream& in, std::ostream& out);

}  // namespace forms::script
