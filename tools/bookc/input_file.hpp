#pragma once
// Reading the files bookc is given. Only regular files are read: a directory, a FIFO or a
// device named where a file belongs is refused by name before anything is read, so that
// nothing blocks on it and nothing reads without end from it (a device such as one that gives
// zeros for ever).
#include <cstddef>
#include <filesystem>
#include <string>

namespace bookc {

struct InputProblem {
  enum class Kind { none, unreadable, directory, not_regular, too_large } kind = Kind::none;
  std::string reason;  // for unreadable: the system's reason
  explicit operator bool() const { return kind != Kind::none; }
  // A phrase that follows the file's name: "is a directory, not a regular file" and the like;
  // `limit_text` names the size limit for too_large.
  std::string text(const std::string& limit_text = {}) const;
};

// Whether `path` is a regular file that can be opened for reading (without waiting on it).
InputProblem check_input_file(const std::filesystem::path& path);

// Reads the regular file `path` into bytes, at most `limit` bytes; a longer file, or one that
// grows past the limit while it is read, is too_large.
InputProblem read_input_file(const std::filesystem::path& path, std::size_t limit,
                             std::string& bytes);

}  // namespace bookc
