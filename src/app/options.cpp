/*
 * Turns the argument list into a CommandLine in one pass from left to right, and holds the help
 * and version texts. Each argument is tried as "--", then as a named option, then as a group of
 * slash switches, and what is left over is the book directory, so the order of the tests decides
 * what an argument means. Help, version and errors return at once with the later arguments unread;
 * the caller learns which from the action.
 */
#include "app/options.hpp"

namespace app {
namespace {

// "/E", "/m", "/E/F": only switch letters, each after a slash.
bool is_switch_argument(const std::string& arg, Options& options) {
  // Each switch is a slash and a letter, so the length must be even; this also keeps arg[i + 1]
  // inside the string. "/home" (5 characters) fails here, "/tmp" passes but fails at its 't', and
  // both go on to be directories.
  if (arg.size() < 2 || arg.size() % 2 != 0) return false;
  // Changes go to a copy, so that "/E/x", which fails at its second letter, leaves no edit mode
  // behind.
  Options changed = options;
  for (std::size_t i = 0; i < arg.size(); i += 2) {
    if (arg[i] != '/') return false;
    switch (arg[i + 1]) {
      case 'E': case 'e': changed.hyperflag_edit = true; break;
      case 'M': case 'm': changed.mono = true; break;
      case 'F': case 'f': changed.footnote_switch = true; break;
      case 'C': case 'c': changed.comment_switch = true; break;
      default: return false;
    }
  }
  options = changed;
  return true;
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine cl;
  bool directory_given = false;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!options_ended) {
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
        if (i + 1 >= args.size()) {
          cl.action = CommandLineAction::error;
          cl.message = "--script needs a file";
          return cl;
        }
        // The next argument is the value whatever it looks like, and the increment keeps the loop
        // from reading it again. A later --script replaces an earlier one.
        cl.options.script = args[++i];
        continue;
      }
      if (arg.rfind("--script=", 0) == 0) {
        cl.options.script = arg.substr(9);
        continue;
      }
      // A lone "-" is no option and goes on to be the directory.
      if (arg.size() > 1 && arg[0] == '-') {
        cl.action = CommandLineAction::error;
        cl.message = "unknown option '" + arg + "'";
        return cl;
      }
      // A directory spelled like a switch, such as "/e", is taken as the switch; after "--" it is
      // read as a directory.
      if (is_switch_argument(arg, cl.options)) continue;
    }
    if (directory_given) {
      cl.action = CommandLineAction::error;
      cl.message = "only one book directory can be given";
      return cl;
    }
    cl.options.book_directory = arg;
    directory_given = true;
  }
  return cl;
}

std::string usage_text() {
  return "Usage: reader [SWITCHES] [BOOK-DIRECTORY]\n"
         "A full-screen reader for the reference books (DATA.* and READ*.EXE files) in one\n"
         "directory; the default is the current directory.\n"
         "\n"
         "Switches (either case, several may share one argument such as /E/F):\n"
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
         "Environment: READER_PRINTER (a file or device to append to, or |command to pipe\n"
         "into; default |lp), NO_COLOR, ESCDELAY.\n"
         "Exit status: 0 after a normal exit, 1 after a failure, 2 for a usage error.\n";
}

// READER_VERSION must be a string literal, since it is joined to its neighbours at compile time.
std::string version_text() { return "reader " READER_VERSION " (Read V-8.3)\n"; }

}  // namespace app
