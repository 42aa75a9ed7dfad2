/*
 * Turns the program's arguments and a few environment variables into an Options value, and
 * supplies the help and version texts. Arguments are taken from left to right: named options
 * first, then slash switches, and whatever is left is the book directory. Because a slash can
 * begin both a switch and a path, the file system is asked whether the argument is an existing
 * directory, so the same words can parse differently on two machines. The first help, version or
 * error result ends the parse at once, and later arguments are not looked at.
 */
#include "core/options.hpp"

#include <string_view>
#include <system_error>

#include "os/printer.hpp"
#include "text/strings.hpp"

namespace core {
namespace {

// An argument made only of slashes and the switch letters (either case), with at least one
// slash, that is not a directory that exists: "/E", "/m", "/E/F", "/EF". Each switch is on when
// its two characters occur in the upper-cased argument, so "/EF" sets "/E" alone. Anything
// else is a path, so a directory such as /Media/Books is never read as switches.
bool is_switch_argument(const std::string& arg) {
  // Without this test a relative directory named "EF" would pass the letter check below and be
  // taken for switches.
  if (arg.find('/') == std::string::npos) return false;
  for (char c : arg)
    if (std::string_view("/EMFCemfc").find(c) == std::string_view::npos) return false;
  std::error_code ec;
  // On an error is_directory returns false and fills ec instead of throwing, so a path that cannot
  // be examined counts as no directory. A lone "/" passes the letter check but is the root
  // directory, and so remains a path.
  return !std::filesystem::is_directory(arg, ec);
}

// Shaped as switches: one or more slashes, each followed by one letter ("/X", "/e/x").
bool switch_shaped(const std::string& arg) {
  // The even length keeps arg[i + 1] inside the string in the loop below.
  if (arg.empty() || arg.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < arg.size(); i += 2) {
    const char letter = arg[i + 1];
    if (arg[i] != '/' || !((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')))
      return false;
  }
  return true;
}

// Each switch is joined with its earlier value, so "/E" followed by "/M" leaves both on and no
// later argument turns one off.
void apply_switches(const std::string& arg, Options& options) {
  std::string upper = text::ascii_upper(arg);
  auto has = [&](const char* s) { return upper.find(s) != std::string::npos; };
  options.hyperflag_edit = options.hyperflag_edit || has("/E");
  options.mono = options.mono || has("/M");
  options.footnote_switch = options.footnote_switch || has("/F");
  options.comment_switch = options.comment_switch || has("/C");
}

}  // namespace

std::string unknown_switch(const std::string& arg) {
  // Arguments that already work as switches, or that do not have the shape at all, have no unknown
  // switch to name.
  if (!switch_shaped(arg) || is_switch_argument(arg)) return {};
  std::error_code ec;
  if (std::filesystem::is_directory(arg, ec)) return {};
  // Steps over the slash and letter pairs: in "/E/X" the letter at 1 is known and the one at 3 is
  // not, so substr(2, 2) gives "/X".
  for (std::size_t i = 0; i < arg.size(); i += 2)
    if (std::string_view("EMFCemfc").find(arg[i + 1]) == std::string_view::npos)
      return arg.substr(i, 2);
  return {};
}

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine cl;
  // Kept apart from directory_argument, which stays empty for a directory given after "--" and so
  // cannot tell whether one was given.
  bool directory_given = false;
  // The argument taken for the book directory before "--", which may have been meant as a
  // switch; empty when there is none.
  std::string directory_argument;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!options_ended) {
      // Only the first "--" is dropped. After it each argument is a directory, even one that
      // starts with a dash or looks like a switch.
      if (arg == "--") {
        options_ended = true;
        continue;
      }
      if (arg == "--help" || arg == "-h") {
        cl.action = CommandLineAction::help;
        return cl;
      }
      if (arg == "--version" || arg == "-V") {
        cl.action = CommandLineAction::version;
        return cl;
      }
      if (arg == "--script") {
        // The test comes before ++i below, which would otherwise index past the end of args.
        if (i + 1 >= args.size()) {
          cl.action = CommandLineAction::error;
          cl.message = "--script needs a file";
          return cl;
        }
        // The next argument is taken as it stands, so in "--script --help" the file is "--help". A
        // repeated option replaces the earlier file.
        cl.options.script = args[++i];
        continue;
      }
      if (arg.rfind("--script=", 0) == 0) {
        // "--script=" is 9 characters long, so the file name starts at index 9.
        cl.options.script = arg.substr(9);
        continue;
      }
      // A single "-" is too short to match and goes on to be the book directory.
      if (arg.size() > 1 && arg[0] == '-') {
        cl.action = CommandLineAction::error;
        cl.message = "unknown option '" + arg + "'";
        return cl;
      }
      if (is_switch_argument(arg)) {
        apply_switches(arg, cl.options);
        continue;
      }
    }
    if (directory_given) {
      // Two book directories, where one of them is shaped as a switch and is no directory:
      // that one was meant as a switch the reader does not know.
      std::string unknown = unknown_switch(directory_argument);
      // The earlier directory is examined first. With "/X books" the first argument was taken as a
      // directory, and the second brings out "unknown switch /X"; with "books /X" the name comes
      // from this line instead. An argument after "--" is not examined, since it was given as a
      // path on purpose.
      if (unknown.empty() && !options_ended) unknown = unknown_switch(arg);
      cl.action = CommandLineAction::error;
      cl.message = unknown.empty() ? "only one book directory can be given"
                                   : "unknown switch " + unknown;
      return cl;
    }
    // A lone "/X" that does not exist is accepted here without an error; only a second directory
    // leads to the unknown switch message.
    cl.options.book_directory = arg;
    if (!options_ended) directory_argument = arg;
    directory_given = true;
  }
  return cl;
}

// The getter must return null for a variable that is not set. std::getenv returns char* and so
// does not match this pointer type without a wrapper.
void read_environment(Options& options, const char* (*get)(const char*)) {
  // Null is passed on here, not tested, so the choice of the default target is left to
  // default_printer_target.
  options.printer_target = os::default_printer_target(get("READER_PRINTER"));
  // A variable that is set but empty still counts as given, so fixed_time then holds an empty
  // string and not nullopt.
  if (const char* fixed = get("READER_FIXED_TIME"); fixed != nullptr) options.fixed_time = fixed;
  if (const char* drives = get("READER_DRIVES"); drives != nullptr) options.drives = drives;
}

std::string usage_text() {
  // The adjacent literals are joined into one string, so each line needs its own line feed. The
  // switches and options named here must be kept in step with the parser by hand.
  return "Usage: reader [SWITCHES] [BOOK-DIRECTORY]\n"
         "       reader --find TEXT [--book NAME]... [BOOK-DIRECTORY]\n"
         "       reader --count TEXT [--book NAME]... [BOOK-DIRECTORY]\n"
         "       reader --dump BOOK [--chapter CODE] [BOOK-DIRECTORY]\n"
         "       reader --list [BOOK-DIRECTORY]\n"
         "A full-screen reader for the reference books (DATA.* and READ*.EXE files) in one\n"
         "directory; the default is the current directory.\n"
         "\n"
         "Switches (either case, several may share one argument such as /E/F; an argument\n"
         "that names a directory is always the book directory):\n"
         "  /E   hyperflag edit mode: the M key stores hyperlink targets and hyperflags\n"
         "  /M   start with mono colours\n"
         "  /F   footnote indicator on for every book that has a footnote file\n"
         "  /C   comment indicator on for every book that has a comment file\n"
         "\n"
         "Options:\n"
         "  --script FILE  replay the steps in FILE on a screen of its own and print the\n"
         "                 final screen (see the README for the step language)\n"
         "  -h, --help     show this help and exit\n"
         "  -V, --version  show the version and exit\n"
         "\n"
         "Batch commands (no screen, no terminal; output on stdout in UTF-8; the books\n"
         "are only read):\n"
         "  --find TEXT    every line that holds TEXT (case-blind, blanks count, no wild\n"
         "                 cards) as FILE:CHAPTER:PAGE:LINE:TEXT\n"
         "                   reader --find 'lantern' ~/books\n"
         "  --count TEXT   the number of lines that hold TEXT, as FILE:N for each book\n"
         "                   reader --count 'harbour ' --book DATA.LHT\n"
         "  --dump BOOK    the pages of BOOK as text, a form-feed line between pages\n"
         "                   reader --dump DATA.LHT --chapter 02 | less\n"
         "  --list         FILE, TITLE, CHAPTERS and PAGES of each book, tab-separated\n"
         "                   reader --list ~/books\n"
         "  --book NAME    only this book (repeatable; the file name, either case)\n"
         "  --chapter CODE only this chapter, its code as the chapter list shows it\n"
         "Their exit status is grep's: 0 when something was found, 1 when nothing was,\n"
         "2 after an error (named on stderr).\n"
         "\n"
         "Environment: READER_PRINTER (a file or device to append to, or |command to pipe\n"
         "into; default |lp), READER_FIXED_TIME (YYYY-MM-DD hh:mm:ss, a fixed clock for\n"
         "repeatable runs), READER_DRIVES (LETTER=DIRECTORY:... drives for the install\n"
         "dialog), NO_COLOR, ESCDELAY.\n"
         "Exit status: 0 after a normal exit, 1 after a failure, 2 for a usage error,\n"
         "128 + N after the stop signal N.\n";
}

// READER_VERSION must be a macro that expands to a string literal, because it is joined with its
// neighbours at compile time. The text in brackets repeats the default of
// Discovery::program_version, so a change to one needs the other.
std::string version_text() { return "reader " READER_VERSION " (Read V-8.3)\n"; }

}  // namespace core
