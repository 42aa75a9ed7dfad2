#pragma once
// Figure files: plain-text drawings beside the book, lines ended by CR LF. An optional header
// line ("ZEB" and character 16) may be followed by up to four directives, a letter and
// character 16 and a number: W and H the size of the text area, L and T the window's place.
//
// The file is read through a fixed buffer and every line is kept only up to the 80 characters
// the window can show, so a file of any size or content costs the same small memory.
//
// The figure viewer reads these files; the book compiler writes them from a book source and
// reads them back for the source of a book.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/posix_file.hpp"

namespace records {

// Reads a file line by line (CR LF, LF or a lone CR), each line cut to `keep` bytes, and tells
// where each line began in the file.
class LineReader {
 public:
  explicit LineReader(const std::filesystem::path& path);
  bool at_end();
  // The next line, cut; its first byte's offset in the file is line_start() afterwards.
  std::string next_line(std::size_t keep);
  std::uint64_t line_start() const { return line_start_; }

 private:
  int peek();
  os::FileDescriptor fd_;
  std::vector<unsigned char> buffer_;
  std::size_t position_ = 0, filled_ = 0;
  std::uint64_t buffer_offset_ = 0;  // of buffer_[0] in the file
  std::uint64_t line_start_ = 0;
  bool ended_ = false;
};

inline constexpr std::size_t figure_line_width = 80;
inline constexpr int figure_max_lines = 23;

// "ZEB" + character 16, the first four characters compared without regard to case.
bool is_figure_header(std::string_view line);

struct FigureDirective {
  char letter;  // 'W', 'H', 'L' or 'T'
  int value;
};
// A directive line, or nothing when the line is none.
std::optional<FigureDirective> parse_directive(std::string_view line);

// A leading line the header rewrite passes over: "ZEB", "T", "L", "W" or "H" followed by
// character 16, compared exactly.
bool is_rewritten_header_line(std::string_view line);

}  // namespace records
