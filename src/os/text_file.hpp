#pragma once
// Text files as the reader reads and writes them: lines ended by CR LF, items separated by
// commas or line ends, numbers and strings in code page 850.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "os/posix_file.hpp"

namespace os {

// Sequential input of items and lines. The file is read through a fixed buffer, so damaged or
// binary input costs no more memory than a well-formed file: an item or line longer than
// kMaxLine bytes is Failure 23, reading past the end is Failure 62. A Ctrl+Z (26) ends the
// text, as on the platform's text files.
class TextInput {
 public:
  static constexpr std::size_t kMaxLine = 32767;

  // Failure 53 when the file is missing (found without regard to letter case).
  explicit TextInput(const std::filesystem::path& path);
  TextInput(TextInput&&) noexcept = default;
  TextInput& operator=(TextInput&&) noexcept = default;

  // No more text to read.
  bool eof() const;

  // The next item. Leading blanks, tabs and line ends are skipped. A quoted item runs to its
  // closing quote (commas included; an unclosed quote ends at the line end) and whatever follows it
  // up to the next separator is dropped; an unquoted item runs to the next comma or line end,
  // without its trailing blanks. The separator is consumed.
  std::string read_item();

  // The next item as a number (text::leading_number of it). An unquoted number also ends at a
  // blank, so "1 2 3" gives three numbers.
  double read_number();

  // The text up to the next line end (CR LF, LF or a lone CR), without it.
  std::string read_line();

  void close();

 private:
  int peek() const;  // the next byte, or -1 at the end
  void advance() { ++position_; }
  bool at_line_end() const;
  void skip_line_end();
  void skip_separator();
  std::string read_item(bool numeric);
  void append(std::string& out, int c) const;

  detail::FileDescriptor fd_;
  mutable std::vector<unsigned char> buffer_;
  mutable std::size_t position_ = 0;
  mutable std::size_t filled_ = 0;
  mutable bool ended_ = false;
};

// Sequential output. Lines are ended by CR LF. Output is buffered; write failures, including
// those that only show when the buffer is flushed at close (a full disk), throw Failure.
class TextOutput {
 public:
  enum class Mode { create, append };

  // create truncates an existing file; append adds to it. Either creates a missing file, whose
  // name must be a valid short name (Failure 64 otherwise).
  TextOutput(const std::filesystem::path& path, Mode mode);
  TextOutput(TextOutput&&) noexcept = default;
  TextOutput& operator=(TextOutput&& other) noexcept;  // closes this file first
  ~TextOutput();  // closes; a failure at this point is lost, call close() to see it

  void write_line(std::string_view line);
  void write(std::string_view raw);
  void flush();
  void close();

 private:
  detail::FileDescriptor fd_;
  std::string pending_;
};

}  // namespace os
