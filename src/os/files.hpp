#pragma once
// Whole-file facts and operations by path; failures are os::Failure with the classic numbers.
// Operations on the entries of the book directory by name are os::Directory's.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace os {

// Length of a file in bytes.
std::int64_t file_length(const std::filesystem::path& path);

// Bytes available to the user on the file system holding dir (statvfs: available blocks ×
// fragment size); what a FixedFreeSpace says while one lives.
std::uint64_t free_space(const std::filesystem::path& dir);

enum class CreateOnce { created, existed };

// Makes a file that two readers may make at the same moment (an empty footnote file): `path`
// gets `count` copies of `record`, written whole under a temporary name beside it (as
// os::ReplaceFile does), synced, and moved into place only while no entry of that name is
// there. So the file is always either complete or not there, and one that is there is never
// changed: created when this call made it; existed when an entry of that name (a link
// included) was there before or appeared meanwhile, the temporary then removed. The path is
// used as given (callers resolve names first).
//
// The content is written in blocks of a few hundred kilobytes, and a stop request
// (os::check_stop) before each block ends the creation at once: os::Interrupted is thrown
// and no file is left. A name that is not a valid short name is Failure 64, a directory that
// is not there 76.
CreateOnce create_file_once(const std::filesystem::path& path,
                            std::span<const unsigned char> record, std::uint64_t count);

// Adds `bytes` at the end of the file (created when missing; only a regular file, never through
// a symbolic link, as os::open_file's append mode) in one write. When the write fails
// part way (a full disk), the file is cut back to the length it had, so it never ends in a part
// of what was to be added. Failures as os::Failure; the path is used as given.
void append_whole(const std::filesystem::path& path, std::string_view bytes);

}  // namespace os

namespace os::testing {

// A seam for tests: while a FixedFreeSpace lives, free_space() gives `bytes` for every
// directory, as a disk with that much room left would. The guard that was active before comes
// back when it goes.
class FixedFreeSpace {
 public:
  explicit FixedFreeSpace(std::uint64_t bytes);
  ~FixedFreeSpace();
  FixedFreeSpace(const FixedFreeSpace&) = delete;
  FixedFreeSpace& operator=(const FixedFreeSpace&) = delete;
  std::uint64_t bytes() const { return bytes_; }

 private:
  std::uint64_t bytes_;
  FixedFreeSpace* previous_;
};

}  // namespace os::testing
