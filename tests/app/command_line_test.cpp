// The command line: switch arguments, the book directory, and the options that print and leave.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/options.hpp"
#include "support/shell_command.hpp"
#include "support/temp_dir.hpp"

namespace command_line_test {

using core::CommandLineAction;
using core::parse_command_line;

TEST(CommandLine, SwitchArgumentsAndTheBookDirectory) {
  struct Case {
    std::vector<std::string> args;
    bool e, m, f, c;
    std::string dir;
  };
  const Case cases[] = {
      {{}, false, false, false, false, "."},
      {{"/E"}, true, false, false, false, "."},
      {{"/m"}, false, true, false, false, "."},
      {{"/E/F"}, true, false, true, false, "."},
      {{"/c", "books"}, false, false, false, true, "books"},
      // A path is never read as switches, even where it holds "/E" or "/M".
      {{"/home/eve"}, false, false, false, false, "/home/eve"},
      {{"/Media/Books"}, false, false, false, false, "/Media/Books"},
      {{"/E", "--", "/M"}, true, false, false, false, "/M"},
      // Each switch is its two characters anywhere in the argument.
      {{"/EF"}, true, false, false, false, "."},
      {{"/mf/C"}, false, true, false, true, "."},
      {{"//e"}, true, false, false, false, "."},
      {{"/E", "/M", "/F", "/C"}, true, true, true, true, "."},
      // Other letters, or no slash, make a path.
      {{"/X"}, false, false, false, false, "/X"},
      {{"EMF"}, false, false, false, false, "EMF"},
      // The root directory is a directory, not switches.
      {{"/"}, false, false, false, false, "/"},
  };
  for (const Case& c : cases) {
    auto cl = parse_command_line(c.args);
    ASSERT_EQ(cl.action, CommandLineAction::run);
    EXPECT_EQ(cl.options.hyperflag_edit, c.e) << c.args.size();
    EXPECT_EQ(cl.options.mono, c.m);
    EXPECT_EQ(cl.options.footnote_switch, c.f);
    EXPECT_EQ(cl.options.comment_switch, c.c);
    EXPECT_EQ(cl.options.book_directory, c.dir);
  }
}

TEST(CommandLine, HelpVersionAndErrors) {
  EXPECT_EQ(parse_command_line({"--help"}).action, CommandLineAction::help);
  EXPECT_EQ(parse_command_line({"/E", "-V"}).action, CommandLineAction::version);
  EXPECT_EQ(parse_command_line({"--bogus"}).action, CommandLineAction::error);
  EXPECT_EQ(parse_command_line({"a", "b"}).action, CommandLineAction::error);
  EXPECT_EQ(parse_command_line({"--script"}).action, CommandLineAction::error);
  auto cl = parse_command_line({"--script", "steps.txt", "dir"});
  EXPECT_EQ(cl.action, CommandLineAction::run);
  EXPECT_EQ(*cl.options.script, "steps.txt");
  EXPECT_EQ(cl.options.book_directory, "dir");
}

// A second book directory where one of the two is shaped as a switch ("/X", "/E/X") and is no
// directory names that switch: it was meant as one. Either case, before or after the
// directory; after "--" every argument is a directory.
TEST(CommandLine, UnknownSwitches) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"/X", "dir"}, "unknown switch /X"},
      {{"dir", "/x"}, "unknown switch /x"},
      {{"/E/X", "dir"}, "unknown switch /X"},
      {{"/M", "/q/F", "dir"}, "unknown switch /q"},
      {{"/X", "/Y"}, "unknown switch /X"},
      {{"/X", "--", "dir"}, "unknown switch /X"},
      // Paths, however they look, and what follows "--".
      {{"/home/eve", "books"}, "only one book directory can be given"},
      {{"/EX", "books"}, "only one book directory can be given"},
      {{"a", "b"}, "only one book directory can be given"},
      {{"--", "/X", "dir"}, "only one book directory can be given"},
  };
  for (const Case& c : cases) {
    auto cl = parse_command_line(c.args);
    EXPECT_EQ(cl.action, CommandLineAction::error) << c.args.front();
    EXPECT_EQ(cl.message, c.message) << c.args.front();
  }
  // A directory that exists is the book directory, whatever its name looks like.
  EXPECT_EQ(core::unknown_switch("/"), "");
  EXPECT_EQ(core::unknown_switch("/X"), "/X");
  EXPECT_EQ(core::unknown_switch("/E/F"), "");  // switches the reader knows
}

// The reader itself: a usage error on standard error, exit status 2.
TEST(CommandLine, UnknownSwitchFromTheProgram) {
  testing_support::TempDir dir;
  std::filesystem::create_directory(dir / "books");
  const testing_support::CommandOutcome run =
      testing_support::run_command("cd " + testing_support::shell_quoted(dir.path().string()) +
                                   " && " + testing_support::shell_quoted(READER_BINARY) + " /X books");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.output, "reader: unknown switch /X\nTry 'reader --help' for more information.\n");
}

// The environment is read once, by main, into the options: nothing below reads it again.
TEST(CommandLine, EnvironmentIntoOptions) {
  static const char* printer = nullptr;
  static const char* fixed = nullptr;
  auto get = [](const char* name) -> const char* {
    return std::string_view(name) == "READER_PRINTER" ? printer
           : std::string_view(name) == "READER_FIXED_TIME" ? fixed
                                                           : nullptr;
  };
  core::Options o;
  core::read_environment(o, get);
  EXPECT_EQ(o.printer_target, "|lp");
  EXPECT_FALSE(o.fixed_time);
  printer = "|cat > printed.txt";
  fixed = "2026-12-24 08:30:00";
  core::read_environment(o, get);
  EXPECT_EQ(o.printer_target, "|cat > printed.txt");
  EXPECT_EQ(o.fixed_time, "2026-12-24 08:30:00");
  printer = "";
  core::read_environment(o, get);
  EXPECT_EQ(o.printer_target, "|lp");
}

}  // namespace command_line_test
