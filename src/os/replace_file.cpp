/*
 * Builds a file's new content in a temporary beside the target and puts it in place with one
 * rename. Appended bytes collect in a buffer, while positioned writes and tail moves flush it
 * first and then work on the file directly. Between calls flushed_ plus the buffered bytes equals
 * end_, so the next append lands at the logical end. commit() must come last: it flushes, sets the
 * length, syncs, closes, renames and then syncs the directory. The temporary stays responsible for
 * deleting its own file until it is told that it was placed.
 */
#include "os/replace_file.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <limits>

#include "os/failure.hpp"

namespace os {
namespace {

constexpr std::size_t kWriteBuffer = 1 << 20;

// Shared by all temporaries of the process; together with the process id it gives two of them for
// the same target different names, even when made from several threads.
std::atomic<unsigned> g_temporary_counter{0};

// The target's name; "", "." and ".." name no file.
std::string file_name_of(const std::filesystem::path& target) {
  std::string name = target.filename().string();
  if (name.empty() || name == "." || name == "..") throw Failure(64);
  return name;
}

FileDescriptor open_directory(const std::filesystem::path& target) {
  std::filesystem::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  int fd;
  do {
    fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) throw Failure(76);
    throw failure_from_errno(errno);
  }
  return FileDescriptor(fd);
}

// Subtracting size from the limit, where adding it to offset could wrap round, also lets callers
// compute offset + size afterwards without overflow.
off_t checked_offset(std::uint64_t offset, std::size_t size) {
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) - size)
    throw Failure(63);
  return static_cast<off_t>(offset);
}

}  // namespace

namespace detail {

// ---- Temporary ----

Temporary::Temporary(const std::filesystem::path& target)
    : directory_(open_directory(target)), target_name_(file_name_of(target)) {
  // O_EXCL makes a name already taken fail with EEXIST, and each round takes a new counter value,
  // so a leftover file is passed over and never reused. The limit on attempts ends the search with
  // a failure.
  for (int attempt = 0;; ++attempt) {
    name_ = "~" + target_name_ + "." + std::to_string(::getpid()) + "." +
            std::to_string(g_temporary_counter.fetch_add(1)) + ".tmp";
    // Read as well as written: ReplaceFile::move_tail reads back what it moves.
    int fd = ::openat(directory_.get(), name_.c_str(),
                      O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      file_ = FileDescriptor(fd);
      return;
    }
    if (errno == EINTR) continue;
    if (errno != EEXIST || attempt > 1000) throw failure_from_errno(errno);
  }
}

// The sync comes before the close because it needs the descriptor. After success the file is
// closed but still counts as not placed, so it is deleted unless placed() follows.
void Temporary::finish() {
  if (!file_.is_open()) throw Failure(52);
  try {
    sync_file(file_.get());
    file_.close();
  } catch (...) {
    remove();
    throw;
  }
}

void Temporary::close() {
  if (!file_.is_open()) throw Failure(52);
  try {
    file_.close();
  } catch (...) {
    remove();
    throw;
  }
}

void Temporary::sync_directory() const {
  // Some file systems cannot sync a directory (EINVAL); the rename stands there as it is.
  while (::fsync(directory_.get()) != 0) {
    if (errno == EINTR) continue;
    if (errno == EINVAL) return;
    throw failure_from_errno(errno);
  }
}

void Temporary::remove() noexcept {
  file_ = FileDescriptor();
  if (placed_ || name_.empty() || !directory_.is_open()) return;
  ::unlinkat(directory_.get(), name_.c_str(), 0);
  // Makes a second call harmless: commit() removes the temporary on failure and the destructor
  // calls remove() again.
  placed_ = true;
}

bool move_unless_there(int dir, const std::string& from, const std::string& to,
                       bool no_replace_rename) {
  if (no_replace_rename) {
    if (::renameat2(dir, from.c_str(), dir, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) return false;
    // These three errors mean that the flag or the call is not supported here, so the hard link
    // below is tried; other errors are real failures.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) throw failure_from_errno(errno);
  }
  // A hard link is made only where no entry of that name is; the temporary name goes after.
  if (::linkat(dir, from.c_str(), dir, to.c_str(), 0) != 0) {
    if (errno == EEXIST) return false;
    throw failure_from_errno(errno);
  }
  ::unlinkat(dir, from.c_str(), 0);
  return true;
}

}  // namespace detail

// ---- ReplaceFile ----

ReplaceFile::ReplaceFile(std::filesystem::path target)
    : target_(std::move(target)), temporary_(target_) {
  // The mode is taken from the entry itself, not from what a link points to. It is set with fchmod
  // because the mode given to openat is cut down by the umask. A missing target leaves the
  // temporary's own mode.
  struct stat st {};
  if (::fstatat(temporary_.directory(), temporary_.target_name().c_str(), &st,
                AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(st.st_mode))
    ::fchmod(temporary_.fd(), st.st_mode & 07777);
  buffer_.reserve(kWriteBuffer);
}

int ReplaceFile::fd() const {
  if (!temporary_.is_open()) throw Failure(52);
  return temporary_.fd();
}

void ReplaceFile::flush() {
  if (buffer_.empty()) return;
  os::write_at(fd(), checked_offset(flushed_, buffer_.size()), buffer_.data(), buffer_.size());
  flushed_ += buffer_.size();
  buffer_.clear();
}

void ReplaceFile::write(const void* data, std::size_t size) {
  // Asked for before anything is buffered, so that a write after commit() fails at once with
  // Failure 52.
  int descriptor = fd();
  const auto* bytes = static_cast<const unsigned char*>(data);
  // With 1,000,000 bytes buffered, 100,000 more would pass the 1,048,576 limit, so the buffer goes
  // out first and the new bytes start the next one. A block of the full limit or more finds the
  // buffer empty after this and can go straight to flushed_.
  if (buffer_.size() + size > kWriteBuffer) flush();
  if (size >= kWriteBuffer) {
    os::write_at(descriptor, checked_offset(flushed_, size), bytes, size);
    flushed_ += size;
  } else {
    buffer_.insert(buffer_.end(), bytes, bytes + size);
  }
  end_ += size;
}

void ReplaceFile::fill(unsigned char byte, std::uint64_t count) {
  std::array<unsigned char, 65536> block;
  block.fill(byte);
  while (count > 0) {
    auto n = static_cast<std::size_t>(std::min<std::uint64_t>(count, block.size()));
    write(block.data(), n);
    count -= n;
  }
}

void ReplaceFile::write_at(std::uint64_t offset, const void* data, std::size_t size) {
  int descriptor = fd();
  off_t at = checked_offset(offset, size);
  // Buffered bytes must reach the file first; flushed later, they would overwrite what is written
  // here.
  flush();
  os::write_at(descriptor, at, static_cast<const unsigned char*>(data), size);
  end_ = std::max(end_, offset + size);
  // With 100 bytes so far, 10 bytes at 200 make the end 210 and the next append starts there; 10
  // bytes at 50 leave both at 100.
  flushed_ = end_;
}

void ReplaceFile::move_tail(std::uint64_t from, std::uint64_t to) {
  int descriptor = fd();
  if (from > end_) throw Failure(63);
  flush();
  const std::uint64_t length = end_ - from;
  checked_offset(to, 0);
  checked_offset(to + length, 0);
  std::vector<unsigned char> block(static_cast<std::size_t>(
      std::min<std::uint64_t>(std::max<std::uint64_t>(length, 1), kWriteBuffer)));
  auto move_block = [&](std::uint64_t offset, std::size_t n) {
    if (os::read_at(descriptor, checked_offset(from + offset, n), block.data(), n) != n)
      throw Failure(63);
    os::write_at(descriptor, checked_offset(to + offset, n), block.data(), n);
  };
  if (to > from) {
    // Back to front, so that no byte is overwritten before it has been moved.
    for (std::uint64_t left = length; left > 0;) {
      auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
      // Lowered before the move, so left is the block's own offset in the tail: 2.5 MiB moves as
      // blocks at 1.5, 0.5 and 0 MiB, the last one half a MiB long.
      left -= n;
      move_block(left, n);
    }
    std::fill(block.begin(), block.end(), 0);
    // Clears the old place of the tail only up to the old end: moving 100 to 150 in a file of 300
    // clears 100 to 149, moving it to 500 clears 100 to 299.
    for (std::uint64_t at = from, stop = std::min(to, end_); at < stop;) {
      auto n = static_cast<std::size_t>(std::min<std::uint64_t>(stop - at, block.size()));
      os::write_at(descriptor, checked_offset(at, n), block.data(), n);
      at += n;
    }
  } else if (to < from) {
    // Moving down goes front to back: each block lands below the bytes that are still to be read.
    for (std::uint64_t done = 0; done < length;) {
      auto n = static_cast<std::size_t>(std::min<std::uint64_t>(length - done, block.size()));
      move_block(done, n);
      done += n;
    }
  }
  // After a move down the old bytes past the new end are still in the file; the ftruncate in
  // commit() cuts them off.
  end_ = to + length;
  flushed_ = end_;
}

void ReplaceFile::commit() {
  int descriptor = fd();
  try {
    flush();
    // Positioned writes past the buffered end leave flushed_ at the logical end; a trailing
    // gap is part of the file too.
    if (::ftruncate(descriptor, checked_offset(end_, 0)) != 0) throw failure_from_errno(errno);
    temporary_.finish();
    if (::renameat(temporary_.directory(), temporary_.name().c_str(), temporary_.directory(),
                   temporary_.target_name().c_str()) != 0)
      throw failure_from_errno(errno);
  } catch (...) {
    temporary_.remove();
    throw;
  }
  // Comes before the directory sync, which may throw: the temporary name is gone after the rename,
  // and the destructor must not try to delete it.
  temporary_.placed();
  temporary_.sync_directory();
}

}  // namespace os
