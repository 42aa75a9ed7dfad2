#pragma once
// Text files as the reader reads and writes them: lines ended by CR LF, items separated by
// commas or line ends, numbers and strings in code page 850.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "os/posix_file.hpp"
#include "os/replace_file.hpp"

namespace os {

// Sequential input of items and lines. The file is read through a fixed buffer, so damaged or
// binary input costs no more memory than a well-formed file: an item or line longer than
// kMaxLine bytes is Failure 23, reading past the end is Failure 62. A Ctrl+Z (26) ends the
// text, as on the platform's text files.
class TextInput {
 public:
  static constexpr std::size_t kMaxLine = 32767;

  // Failure 53 when the file is missing. A link is followed; what is not a regular file (a
  // directory, a FIFO, a device) is Failure 75, and opening it never waits.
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
  void skip_line_end();
  void skip_separator();
  std::string read_item(bool numeric);
  void append(std::string& out, int c) const;

  FileDescriptor fd_;
  mutable std::vector<unsigned char> buffer_;
  mutable std::size_t position_ = 0;
  mutable std::size_t filled_ = 0;
  mutable bool ended_ = false;
};

// Sequential output. Lines are ended by CR LF. Output is buffered; write failures, including
// those that only show when the buffer is flushed at close (a full disk), throw Failure.
class TextOutput {
 public:
  enum class Mode {
    create,      // truncates an existing file
    append,      // adds to it
    create_new,  // a file the reader makes by name and deletes again: one that is there is
                 // Failure 58, whatever it is (a link included)
    replace,     // writes a new file that close() puts in place of the old one (ReplaceFile)
  };

  // Every mode creates a missing file, whose name must be a valid short name (Failure 64
  // otherwise), in a directory that is there (Failure 76). create and append open only a
  // regular file, never through a symbolic link (Failure 75 otherwise, nothing written).
  //
  // In append mode (logs that other readers may append to as well) every line goes to the file
  // in one write at its line end, never split, and nothing without a line end goes out before
  // close(). In replace mode only close() puts the file in place: destroyed without it, the
  // old file stays as it was.
  TextOutput(const std::filesystem::path& path, Mode mode);
  TextOutput(TextOutput&&) noexcept = default;
  TextOutput& operator=(TextOutput&& other) noexcept;  // this file first goes as in ~TextOutput
  ~TextOutput();  // closes (but see replace); a failure here is lost, call close() to see it

  void write_line(std::string_view line);
  void write(std::string_view raw);
  void flush();
  void close();

 private:
  bool is_open() const { return fd_.is_open() || replace_ != nullptr; }
  void discard() noexcept;

  Mode mode_;
  FileDescriptor fd_;
  std::unique_ptr<ReplaceFile> replace_;
  std::string pending_;
};

}  // namespace os
