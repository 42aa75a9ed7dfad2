#pragma once
// What the command line asks for.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace core {

struct Options {
  std::filesystem::path book_directory = ".";
  // The switches, each given as "/E", "/M", "/F" or "/C" (either case, several in one
  // argument such as "/E/F").
  bool hyperflag_edit = false;  // /E
  bool mono = false;            // /M
  bool footnote_switch = false; // /F
  bool comment_switch = false;  // /C
  std::optional<std::filesystem::path> script;  // --script FILE
  // From the environment, read once by main: where printing goes (READER_PRINTER, "|lp" by
  // default) and a fixed time for repeatable runs (READER_FIXED_TIME, "YYYY-MM-DD hh:mm:ss").
  std::string printer_target = "|lp";
  std::optional<std::string> fixed_time;
  // The install dialog's drives beside the book directory (READER_DRIVES, for example
  // "A=/media/cdrom:D=/srv/books").
  std::optional<std::string> drives;
};

// The settings main takes from the environment (READER_PRINTER, READER_FIXED_TIME), given the
// way to read a variable.
void read_environment(Options& options, const char* (*get)(const char*));

enum class CommandLineAction { run, help, version, error };

struct CommandLine {
  CommandLineAction action = CommandLineAction::run;
  Options options;
  std::string message;  // for error
};

// An argument made only of switches sets them; any other argument names the book directory
// (one at most). "--" ends the options. Where a second book directory is given and one of the
// two is an unknown switch (below), the error names that switch.
CommandLine parse_command_line(const std::vector<std::string>& args);
// For an argument shaped as switches ("/X", "/E/X": slashes each followed by one letter) that
// is neither a switch argument nor a directory that exists: the first switch in it the reader
// does not know ("/X"). Empty for any other argument.
std::string unknown_switch(const std::string& arg);
std::string usage_text();
std::string version_text();

}  // namespace core
