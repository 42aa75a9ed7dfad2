#pragma once
// Checks shared by the tests of what gets installed: through `cmake --install` and inside the
// Debian package alike. Each check adds its failures to the running test.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "support/shell_command.hpp"

namespace packaging {

using testing_support::run_command;
using testing_support::shell_quoted;

// Whether a program is on PATH.
inline bool have_tool(const std::string& name) {
  return run_command("command -v " + shell_quoted(name) + " >/dev/null").status == 0;
}

// What `command` writes on its standard error alone (its standard output is dropped).
inline std::string error_output_of(const std::string& command) {
  return run_command("( { " + command + " ; } 2>&1 >/dev/null )").output;
}

// A manual page formatted by man as a person reads it (80 columns, to a pipe, UTF-8): its
// text, and nothing said on the standard error.
inline std::string expect_man_renders(const std::filesystem::path& page) {
  const std::string man = "LANG=C.UTF-8 LC_ALL= MANWIDTH=80 man -l " + shell_quoted(page.string());
  EXPECT_EQ(error_output_of(man), "") << page;
  testing_support::CommandOutcome shown = run_command(man + " 2>/dev/null");
  EXPECT_EQ(shown.status, 0) << page;
  return shown.output;
}

// The book files of a directory (DATA.* and READ*.EXE in any case), sorted.
inline std::set<std::string> book_files(const std::filesystem::path& dir) {
  static const std::regex book_name("(DATA\\.[^.]{1,3}|READ[^.]{1,4}\\.EXE)",
                                    std::regex::icase);
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && std::regex_match(name, book_name)) names.insert(name);
  }
  return names;
}

// The --options a program's --help names.
inline std::set<std::string> options_in_help(const std::string& program) {
  testing_support::CommandOutcome help = run_command(shell_quoted(program) + " --help");
  std::set<std::string> options;
  static const std::regex option("--[a-z][a-z-]*");
  for (auto it = std::sregex_iterator(help.output.begin(), help.output.end(), option);
       it != std::sregex_iterator(); ++it)
    options.insert(it->str());
  return options;
}

// Whether this reader has the batch commands (its --help names --list).
// `reader --list` on a library: one line for each of its books, the file name first, then
// the title, the chapter and the page counts, separated by tabs.
inline void expect_lists_books(const std::string& reader, const std::filesystem::path& library) {
  testing_support::CommandOutcome listed =
      run_command(shell_quoted(reader) + " --list " + shell_quoted(library.string()));
  ASSERT_EQ(listed.status, 0) << listed.output;
  static const std::regex line("([^\t\n]+)\t[^\t\n]+\t[0-9]+\t[0-9]+");
  std::set<std::string> named;
  std::size_t lines = 0;
  std::string::size_type start = 0;
  while (start < listed.output.size()) {
    std::string::size_type end = listed.output.find('\n', start);
    if (end == std::string::npos) end = listed.output.size();
    std::string text = listed.output.substr(start, end - start);
    std::smatch fields;
    EXPECT_TRUE(std::regex_match(text, fields, line)) << "not a book line: " << text;
    if (fields.size() > 1) named.insert(fields[1].str());
    ++lines;
    start = end + 1;
  }
  const std::set<std::string> books = book_files(library);
  EXPECT_EQ(lines, books.size()) << listed.output;
  EXPECT_EQ(named, books) << listed.output;
}

}  // namespace packaging
