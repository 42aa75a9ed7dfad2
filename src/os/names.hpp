#pragma once
// File names as the reader's platform knows them: short names (eight characters, a point and
// three more) and wildcard patterns. The book directory's listing, in which names are found
// without regard to letter case, is os::Directory.
#include <string_view>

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

}  // namespace os
