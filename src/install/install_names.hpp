#pragma once
// Names from the install index, as the install turns them into files. They are outside input:
// a source name stays inside the data disk's root, and what the install names in the book
// directory is a plain name there.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace install {

// A source name made relative to the data disk's root: "\" read as "/", one leading "/"
// dropped, "." parts and empty parts left out (so the root itself is ""). Nothing when it
// could lead outside the root: it is absolute still, or has a ".." part.
std::optional<std::string> disk_relative(std::string_view source);

// The file a relative name (from disk_relative) stands for below `root`, each part found
// without regard to letter case; parts that are not there are taken as written.
std::filesystem::path resolve_on_disk(const std::filesystem::path& root, std::string_view relative);

// The name up to and including its first "." (with a "." added when it has none):
// "zeb12.dat" gives "zeb12.".
std::string stem_with_point(std::string_view name);

// Part n of a split package whose source name (relative, from disk_relative) is `relative`:
// its last part's stem followed by n with leading zeros to three digits, so part 12 of
// "BOOKS/ZEBBOOK.DAT" is "BOOKS/ZEBBOOK.012".
std::string part_name(std::string_view relative, int n);

// The last part of a relative name: the file's own name.
std::string file_name_of(std::string_view relative);

// A command line split at blanks into the program and its arguments.
std::vector<std::string> split_words(std::string_view command_line);

}  // namespace install
