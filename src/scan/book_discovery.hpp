#pragma once
// Which files of a book directory discovery tests, and in what order: the names "DATA.*" takes
// in, then those of "READ*.EXE", each in the directory's order, that are named as book files,
// and not the reader's own READER.EXE. The book list, the batch commands and the start-up's
// "is there any book file" all go by these names.
#include <string>
#include <vector>

#include "os/directory.hpp"

namespace scan {

inline constexpr const char* book_patterns[] = {"DATA.*", "READ*.EXE"};

// The names of `pattern` that are named as book files: what else the pattern takes in
// (DATA.AB, READ.EXE) is passed over like a name it does not match (DATA.ABCD).
std::vector<std::string> book_file_names(os::Directory& directory, const char* pattern);

// Whether the directory holds a file named as a book file.
bool any_book_file(os::Directory& directory);

// The names discovery tests (records::check_book), in its order, as spelled on disk.
std::vector<std::string> book_candidates(os::Directory& directory);

}  // namespace scan
