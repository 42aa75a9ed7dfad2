#pragma once
// File names as the reader's platform knows them: short names (eight characters, a point and
// three more), wildcard patterns, names without regard to letter case, and a stable listing
// order (by upper-cased name) that stands for the directory order.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace os {

// A valid short name: 1 to 8 name characters, optionally a point and 1 to 3 extension
// characters; no blank, no second point, none of "*+,/:;<=>?\[]| and no control character.
bool is_dos_name(std::string_view name);

// Wildcard match without regard to letter case. Pattern and name are split at the point into
// name part and extension, which are matched apart: "?" matches any one character (trailing
// "?"s may match nothing), "*" matches the rest of its part. A pattern without a point matches
// names without an extension only; "*.*" matches every name. Names that are not valid short
// names never match.
bool matches_pattern(std::string_view pattern, std::string_view name);

// The regular files of `dir` matching `pattern`, as spelled on disk, sorted by upper-cased
// name and then by the name itself. A missing directory gives an empty list; a directory that
// exists but cannot be read throws Failure.
std::vector<std::string> list_matching(const std::filesystem::path& dir, std::string_view pattern);
bool any_matching(const std::filesystem::path& dir, std::string_view pattern);

// dir/name when that exists; otherwise the entry of dir whose name equals `name` without
// regard to letter case (the first in listing order); otherwise dir/name as given.
std::filesystem::path resolve(const std::filesystem::path& dir, std::string_view name);

// resolve() applied to the last component of a path.
std::filesystem::path resolve(const std::filesystem::path& path);

}  // namespace os
