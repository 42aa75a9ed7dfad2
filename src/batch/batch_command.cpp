/*
 * Splits the arguments into at most one batch command and the rest, which keep their order. Each
 * recognised option gets its value and goes through take(), while --book and --chapter wait in
 * local variables, because the command they belong to may come after them. Once all arguments are
 * read, the combinations are checked and the waiting values moved into the command. A misuse ends
 * the work with the error set and the request perhaps half filled, so the error must be looked at
 * first.
 */
#include "batch/batch_command.hpp"

#include <string_view>

namespace batch {
namespace {

// takes_value decides whether an option without "=" swallows the next argument.
struct OptionName {
  std::string_view name;
  bool takes_value;
};
constexpr OptionName kOptions[] = {{"--find", true},  {"--count", true}, {"--dump", true},
                                   {"--list", false}, {"--book", true},  {"--chapter", true}};

// Names match whole and in lower case only; "--Find" gives null and so ends up in the rest.
const OptionName* option_named(std::string_view name) {
  for (const OptionName& option : kOptions)
    if (option.name == name) return &option;
  return nullptr;
}

// What each option needs, for the message when its value is missing.
std::string value_wanted(std::string_view name) {
  if (name == "--find" || name == "--count") return "a text";
  if (name == "--dump" || name == "--book") return "a book file name";
  return "a chapter code";
}

// Records one option with its value in the request; false (with the error set) on a misuse.
bool take(Request& request, std::string_view name, const std::string& value) {
  auto start = [&](Kind kind) {
    // A second command is refused even when it repeats the first, as in "--find a --find b".
    if (request.command) {
      request.error = "only one of --find, --count, --dump and --list may be given";
      return false;
    }
    request.command.emplace();
    request.command->kind = kind;
    return true;
  };
  if (name == "--book" || name == "--chapter") return true;  // taken once the command is known
  if (name == "--list") return start(Kind::list);
  // Whatever is neither --find nor --count counts as --dump here, so a new command in kOptions
  // needs its own case before this line.
  Kind kind = name == "--find" ? Kind::find : name == "--count" ? Kind::count : Kind::dump;
  if (!start(kind)) return false;
  if (kind == Kind::dump)
    request.command->books.push_back(value);
  else
    request.command->text = value;
  return true;
}

}  // namespace

Request take_batch_options(const std::vector<std::string>& args) {
  Request request;
  std::vector<std::string> books;
  std::optional<std::string> chapter;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Slash switches, "-h" and directories leave here; "--" itself passes on to the next test.
    if (options_ended || arg.rfind("--", 0) != 0) {
      request.rest.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      // The "--" is kept, so that whoever parses the rest also sees where the options end.
      request.rest.push_back(arg);
      continue;
    }
    // Only the first "=" divides: "--find=a=b" looks for "a=b". Without one, substr takes the
    // whole argument as the name.
    std::size_t equals = arg.find('=');
    std::string_view name = std::string_view(arg).substr(0, equals);
    const OptionName* option = option_named(name);
    if (option == nullptr) {
      // An unknown option is no error here; it is left for the parser of the rest.
      request.rest.push_back(arg);
      continue;
    }
    std::string value;
    if (equals != std::string::npos) {
      if (!option->takes_value) {
        request.error = "option " + std::string(name) + " takes no value";
        return request;
      }
      value = arg.substr(equals + 1);
    } else if (option->takes_value) {
      if (i + 1 >= args.size()) {
        request.error = "option " + std::string(name) + " needs " + value_wanted(name);
        return request;
      }
      // The value may look like an option: "--find --list" searches for the text "--list".
      value = args[++i];
    }
    // Catches both "--find=" and an empty argument after "--find".
    if (option->takes_value && value.empty()) {
      request.error = "option " + std::string(name) + " needs " + value_wanted(name);
      return request;
    }
    if (name == "--book") books.push_back(value);
    if (name == "--chapter") {
      if (chapter) {
        request.error = "--chapter may be given once";
        return request;
      }
      chapter = value;
    }
    if (!take(request, name, value)) return request;
  }
  // With both options and no command, the --chapter message replaces the --book one.
  if (!request.command) {
    if (!books.empty()) request.error = "--book goes with --find, --count or --list";
    if (chapter) request.error = "--chapter goes with --dump";
    return request;
  }
  Command& command = *request.command;
  // This tests the names given with --book; the dump's own book is already in command.books.
  if (command.kind == Kind::dump && !books.empty()) {
    request.error = "--dump names its book itself; --book goes with --find, --count or --list";
    return request;
  }
  if (command.kind != Kind::dump && chapter) {
    request.error = "--chapter goes with --dump";
    return request;
  }
  // For a dump this would overwrite the book that take() stored.
  if (command.kind != Kind::dump) command.books = std::move(books);
  command.chapter = std::move(chapter);
  return request;
}

}  // namespace batch
