#pragma once
// The batch commands on the command line: --find, --count, --dump and --list, with --book and
// --chapter. They are taken out of the arguments before the reader's own command line (switches,
// the book directory) is read from what is left.
#include <optional>
#include <string>
#include <vector>

namespace batch {

enum class Kind { find, count, dump, list };

struct Command {
  Kind kind = Kind::list;
  std::string text;                // --find, --count: the text as typed (UTF-8)
  std::vector<std::string> books;  // --book NAME...; for --dump, the one book
  std::optional<std::string> chapter;  // --chapter CODE (--dump)
};

struct Request {
  std::optional<Command> command;  // none: the screens are to run
  std::vector<std::string> rest;   // the arguments that are not batch options, in order
  std::string error;               // a usage error, when not empty
};

// Takes the batch options out of `args` ("--find TEXT" or "--find=TEXT" and so on). An argument
// after "--" is never an option.
Request take_batch_options(const std::vector<std::string>& args);

}  // namespace batch
