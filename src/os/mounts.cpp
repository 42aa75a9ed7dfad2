/*
 * Picks the mount points below a few fixed roots out of a mount table given as text. Each line is
 * cut off the front of the view, its second field taken and unescaped, and the result compared
 * with the roots. Sorting and removing repeats come last. Reading the system's table is separate,
 * so the parsing works on any text.
 */
#include "os/mounts.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace os {
namespace {

// The closing slash keeps out names that merely begin alike, such as /mnt2.
constexpr std::string_view kMediaRoots[] = {"/media/", "/run/media/", "/mnt/"};

bool is_octal(char c) {
  return c >= '0' && c <= '7';
}

// The field with its octal escapes (\040 for a blank) turned back into bytes.
std::string unescape(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // A backslash without three octal digits after it is kept as it stands.
    if (field[i] == '\\' && i + 3 < field.size() && is_octal(field[i + 1]) &&
        is_octal(field[i + 2]) && is_octal(field[i + 3])) {
      // For \040 this is 0 * 64 + 4 * 8 + 0 = 32, a blank.
      out.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                      (field[i + 3] - '0')));
      i += 3;
    } else {
      out.push_back(field[i]);
    }
  }
  return out;
}

// The second field of a line of blank-separated fields, empty when there is none.
std::string_view second_field(std::string_view line) {
  auto skip_blanks = [&](std::size_t at) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    return at;
  };
  std::size_t start = skip_blanks(0);
  std::size_t end = line.find_first_of(" \t", start);
  if (end == std::string_view::npos) return {};
  start = skip_blanks(end);
  // When the field runs to the end of the line the search gives npos, which min turns into the
  // line's length.
  end = std::min(line.find_first_of(" \t", start), line.size());
  return line.substr(start, end - start);
}

}  // namespace

std::vector<std::filesystem::path> removable_media(std::string_view mount_table) {
  std::vector<std::string> points;
  while (!mount_table.empty()) {
    std::size_t end = std::min(mount_table.find('\n'), mount_table.size());
    // Unescaped only after the split, or a blank within a mount point would end the field early.
    std::string point = unescape(second_field(mount_table.substr(0, end)));
    // A last line without a line end has no character to skip, so the cut is held to what is left.
    mount_table.remove_prefix(std::min(end + 1, mount_table.size()));
    for (std::string_view root : kMediaRoots)
      if (point.size() > root.size() && point.compare(0, root.size(), root) == 0)
        points.push_back(point);
  }
  std::sort(points.begin(), points.end());
  // unique drops only neighbours that are equal, hence the sort before it.
  points.erase(std::unique(points.begin(), points.end()), points.end());
  return {points.begin(), points.end()};
}

std::string read_mount_table() {
  std::ifstream in("/proc/self/mounts", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace os
