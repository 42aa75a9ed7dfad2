/*
 * Turns the names and command lines of the install index into relative paths, file names and
 * argument words. disk_relative() comes first: it refuses or normalises a source name, and
 * resolve_on_disk(), part_name() and file_name_of() work on its result, where "/" is the one
 * separator. Only resolve_on_disk() looks at the disk; the others work on the text alone.
 */
#include "install/install_names.hpp"

#include <algorithm>
#include <cstdio>

#include "os/directory.hpp"

namespace install {

std::optional<std::string> disk_relative(std::string_view source) {
  std::string name(source);
  for (char& c : name)
    if (c == '\\') c = '/';
  if (!name.empty() && name[0] == '/') name.erase(0, 1);
  // A second leading "/" is refused, not dropped: "\\X" with two backslashes becomes "//X", then
  // "/X", and gives nothing.
  if (!name.empty() && name[0] == '/') return std::nullopt;
  std::string out;
  std::string_view rest = name;
  while (!rest.empty()) {
    std::size_t end = std::min(rest.find('/'), rest.size());
    std::string_view part = rest.substr(0, end);
    // The min calls here and above turn "not found" into the end of the text, so the last part
    // ends the loop.
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (part.empty() || part == ".") continue;
    // A NUL would end the path early in system calls, so the file opened would not be the one
    // checked.
    if (part == ".." || part.find('\0') != std::string_view::npos) return std::nullopt;
    if (!out.empty()) out += '/';
    out += part;
  }
  return out;
}

std::filesystem::path resolve_on_disk(const std::filesystem::path& root,
                                      std::string_view relative) {
  // Goes down one folder at a time, as each part's spelling can be looked up only in the folder
  // found before it. An empty name gives the root itself.
  std::filesystem::path at = root;
  while (!relative.empty()) {
    std::size_t end = std::min(relative.find('/'), relative.size());
    std::string_view part = relative.substr(0, end);
    relative.remove_prefix(std::min(end + 1, relative.size()));
    os::Directory dir(at);
    std::optional<std::string> found = dir.find(part);
    at /= found ? std::string_view(*found) : part;
  }
  return at;
}

std::string stem_with_point(std::string_view name) {
  std::size_t point = name.find('.');
  return point == std::string_view::npos ? std::string(name) + "."
                                         : std::string(name.substr(0, point + 1));
}

std::string part_name(std::string_view relative, int n) {
  std::size_t slash = relative.rfind('/');
  // The stem is taken after the last "/", so a point in a folder's name does no harm: part 2 of
  // "DISK.1/ZEB" is "DISK.1/ZEB.002".
  std::size_t last = slash == std::string_view::npos ? 0 : slash + 1;
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", n);
  return std::string(relative.substr(0, last)) + stem_with_point(relative.substr(last)) + digits;
}

std::string file_name_of(std::string_view relative) {
  std::size_t slash = relative.rfind('/');
  return std::string(slash == std::string_view::npos ? relative : relative.substr(slash + 1));
}

std::vector<std::string> split_words(std::string_view command_line) {
  std::vector<std::string> words;
  while (!command_line.empty()) {
    std::size_t end = std::min(command_line.find(' '), command_line.size());
    // Runs of blanks give no empty words, and a blank line gives an empty list, so callers test
    // for that before taking the first word. Quotes have no meaning here.
    if (end > 0) words.emplace_back(command_line.substr(0, end));
    command_line.remove_prefix(std::min(end + 1, command_line.size()));
  }
  return words;
}

}  // namespace install
