#pragma once
// Counting the chapters of a source before it is parsed. The book's layout hangs on its number
// of chapters (the directory area in front of the pages grows with it) while the pages are
// written as the parser makes them, so the compiler counts first: the lines that begin with
// "@chapter". In a source without errors that is its number of chapters, since a directive
// inside @verbatim or @comment is an error; where it is wrong the source has an error and no
// book is written, or the file changed in between and the book writer moves the pages.
#include <cstdint>
#include <filesystem>
#include <optional>

namespace bookc {

// The chapter lines of the regular file `path`, with the parser's reading of a line: a byte
// order mark before the first is skipped, and "@chapter" is followed by a blank, a tab or the
// line's end (LF or CR LF). Nothing for a file that is not regular or cannot be read: a pipe is
// read once, by the parser.
std::optional<std::int32_t> count_chapter_lines(const std::filesystem::path& path);

}  // namespace bookc
