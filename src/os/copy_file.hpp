#pragma once
// Files made from other files: copies, and joins of several files in order.
//
// The new file is written under a temporary name beside its target (as os::ReplaceFile does)
// and renamed into place, over any entry of that name, only when it is complete: a copy that
// fails or is stopped leaves nothing under the target's name and the old file as it was. It is
// not synced to the disk first, because these are copies of files that are kept elsewhere
// (a data disk): a crash may lose such a copy, while a sync would cost more than the copy.
//
// The data goes from file to file inside the kernel where it can (copy_file_range), in blocks
// of a few megabytes; before each block a stop request (os::check_stop) ends the copy with
// os::Interrupted, and after each block the progress is told the bytes written so far. The
// writes go through the write fault seam of os/write_faults.hpp, as every write of os/ does.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

#include "os/replace_file.hpp"

namespace os {

// Told the bytes written into the new file so far.
using CopyProgress = std::function<void(std::uint64_t bytes)>;

class JoinedFile {
 public:
  // Creates the temporary beside `target`: Failure 76 when the directory is not there.
  explicit JoinedFile(std::filesystem::path target);
  JoinedFile(const JoinedFile&) = delete;
  JoinedFile& operator=(const JoinedFile&) = delete;
  ~JoinedFile() = default;  // without commit(): the temporary goes, the target stays as it was

  // Appends the whole of `source`, a regular file (a link is followed): Failure 53 when it is
  // missing, 75 when it is not a regular file or is the target itself (a file copied onto
  // itself).
  void append(const std::filesystem::path& source, const CopyProgress& progress = {});
  // Appends bytes.
  void write(std::string_view bytes);
  // The permission bits the file gets.
  void set_permissions(unsigned mode);
  std::uint64_t size() const { return size_; }

  // Closes the file and renames it over the target. Later use is Failure 52.
  void commit();
  const std::filesystem::path& target() const { return target_; }

 private:
  std::filesystem::path target_;
  detail::Temporary temporary_;
  std::uint64_t size_ = 0;
};

// A JoinedFile of the one file `source`.
void copy_file(const std::filesystem::path& source, const std::filesystem::path& target,
               const CopyProgress& progress = {});

}  // namespace os
