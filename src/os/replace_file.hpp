#pragma once
// Files the reader writes as a whole.
//
// ReplaceFile rewrites a file (a book, "def.dta", marks, figures, translations, dumps): the new
// content goes to a temporary file beside the target, which is synced to the disk, renamed over
// the target and the directory synced after it. Until the rename the old file stays as it was;
// a failure at any point (or an object destroyed without commit()) removes the temporary. A
// target that is a symbolic link is replaced itself: the link gives way to the new file and
// whatever it pointed to is never touched.
//
// os::create_file_once (os/files.hpp) uses the same temporaries.
//
// ReplaceFile takes the target's path as the caller gives it: the directory is the path's parent
// (the working directory when there is none) and the name is used as spelled. Nothing here lists a
// directory or looks a name up without regard to letter case; callers resolve names first.
// Failures are os::Failure; a directory that is not there is Failure 76, a target name that
// names no file ("", ".", "..") 64.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "os/posix_file.hpp"

namespace os {

namespace detail {

// A file created beside a target under a name of its own ("~NAME.pid.n.tmp", never a valid
// short name, so no pattern of the reader matches it) with O_EXCL | O_NOFOLLOW, and removed
// again when the object goes unless placed() was called.
class Temporary {
 public:
  explicit Temporary(const std::filesystem::path& target);
  ~Temporary() { remove(); }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;

  int fd() const { return file_.get(); }
  int directory() const { return directory_.get(); }
  const std::string& name() const { return name_; }                // the temporary's
  const std::string& target_name() const { return target_name_; }  // the target's
  bool is_open() const { return file_.is_open(); }

  // Syncs and closes the file, keeping it; failures as os::Failure.
  void finish();
  // Closes the file without syncing it, keeping it: for a copy of a file that is kept
  // elsewhere, which a crash may lose but never leaves half written under its name.
  void close();
  // The temporary became the target (or is gone otherwise): nothing is removed any more.
  void placed() { placed_ = true; }
  // Syncs the directory, so the rename or link that placed the file is on the disk too.
  void sync_directory() const;
  // Closes and deletes the temporary (once; never after placed()).
  void remove() noexcept;

 private:
  FileDescriptor directory_;
  FileDescriptor file_;
  std::string target_name_;
  std::string name_;
  bool placed_ = false;
};

// Moves `from` to `to` inside the directory `dir` unless an entry `to` is there: true when it
// was moved, false (and nothing changed) when `to` was there. Uses renameat2 with
// RENAME_NOREPLACE, and link() + unlink() where the file system lacks it (or when
// `no_replace_rename` is false).
bool move_unless_there(int dir, const std::string& from, const std::string& to,
                       bool no_replace_rename = true);

}  // namespace detail

class ReplaceFile {
 public:
  // Creates the temporary beside `target`. The new file keeps the permission bits of a regular
  // file it replaces.
  explicit ReplaceFile(std::filesystem::path target);
  ~ReplaceFile() = default;  // without commit(): the temporary is removed, the target untouched
  ReplaceFile(const ReplaceFile&) = delete;
  ReplaceFile& operator=(const ReplaceFile&) = delete;

  // Appends bytes at the end of what was written so far (buffered).
  void write(const void* data, std::size_t size);
  void write(std::string_view bytes) { write(bytes.data(), bytes.size()); }
  // Appends `count` copies of `byte`.
  void fill(unsigned char byte, std::uint64_t count);
  // Overwrites bytes already written (or extends the file) at an absolute offset.
  void write_at(std::uint64_t offset, const void* data, std::size_t size);
  // Moves the bytes from `from` to the end so that they begin at `to`: the file grows or
  // shrinks by the difference, and what lay between `from` and a larger `to` reads as zeros.
  // For a layout settled only after its tail was written (a book whose directory area turns out
  // larger or smaller than planned). Failure 63 for a `from` past the end.
  void move_tail(std::uint64_t from, std::uint64_t to);
  // The length of the new file so far.
  std::uint64_t size() const { return end_; }

  // Puts the new file in place: flushes, syncs and closes it, renames it over the target and
  // syncs the directory. A failure before the rename leaves the old target as it was; one in
  // syncing the directory afterwards is reported though the new file is in place. Later use is
  // Failure 52.
  void commit();
  const std::filesystem::path& target() const { return target_; }

 private:
  int fd() const;
  void flush();

  std::filesystem::path target_;
  detail::Temporary temporary_;
  std::vector<unsigned char> buffer_;
  std::uint64_t flushed_ = 0;  // bytes of the file before the buffer
  std::uint64_t end_ = 0;      // logical length
};

}  // namespace os
