/*
 * Turns record numbers into byte offsets and reads or writes fixed-length records there through
 * one owned descriptor. Operations on an open file take the descriptor from fd(), which makes use
 * after close() Failure 52, and get their offset from offset_of, which refuses numbers below 1 and
 * records whose end would not fit a file offset. Bytes missing at the end of the file become
 * zeros, except in read_records, which returns a count of whole records. Opening under a lock
 * repeats until the locked file is the one its name leads to.
 */
#include "os/record_file.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "os/failure.hpp"

namespace os {

RecordFile::RecordFile(const std::filesystem::path& path, std::size_t record_length, Access access)
    : record_length_(record_length), access_(access) {
  if (record_length == 0 ||
      record_length > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    throw Failure(5);
  fd_ = open_file(path, access == Access::read ? OpenMode::read : OpenMode::read_write, opened_);
}

RecordFile RecordFile::locked(const std::filesystem::path& path, std::size_t record_length,
                              Access access) {
  // A round that does not return destroys its RecordFile; that closes the descriptor and gives up
  // the lock on the stale file before the name is opened again.
  for (;;) {
    RecordFile file(path, record_length, access);
    lock_exclusive(file.fd());
    struct stat held {};
    struct stat named {};
    if (::fstat(file.fd(), &held) != 0) throw failure_from_errno(errno);
    // A writer never opens through a link; a reader looks at what the link points to.
    int found =
        access == Access::read ? ::stat(path.c_str(), &named) : ::lstat(path.c_str(), &named);
    if (found != 0 && errno != ENOENT) throw failure_from_errno(errno);
    if (found == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) return file;
    // The name went to another file while this one waited: that one is the file now.
  }
}

int RecordFile::fd() const {
  if (!fd_.is_open()) throw Failure(52);
  return fd_.get();
}

std::int64_t RecordFile::length() const {
  struct stat st {};
  if (::fstat(fd(), &st) != 0) throw failure_from_errno(errno);
  return static_cast<std::int64_t>(st.st_size);
}

FileIdentity RecordFile::identity() const { return identity_of(fd()); }

std::int64_t RecordFile::record_count() const {
  return length() / static_cast<std::int64_t>(record_length_);
}

// With 128-byte records, record 3 starts at 256. The end of the whole record, 384, must fit too,
// even when size asks for less.
off_t RecordFile::offset_of(std::int64_t n, std::size_t size) const {
  if (size > record_length_) throw Failure(5);
  if (n < 1) throw Failure(63);
  std::int64_t offset = 0;
  std::int64_t end = 0;
  if (__builtin_mul_overflow(n - 1, static_cast<std::int64_t>(record_length_), &offset) ||
      __builtin_add_overflow(offset, static_cast<std::int64_t>(record_length_), &end) ||
      end > std::numeric_limits<off_t>::max())
    throw Failure(63);
  return static_cast<off_t>(offset);
}

void RecordFile::read(std::int64_t n, std::span<unsigned char> out) const {
  int descriptor = fd();
  off_t offset = offset_of(n, out.size());
  std::size_t got = read_at(descriptor, offset, out.data(), out.size());
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(got), out.end(), 0);
}

void RecordFile::read_run(std::int64_t n, std::span<unsigned char> out) const {
  int descriptor = fd();
  if (out.size() % record_length_ != 0) throw Failure(5);
  // The size goes in as 0 because a run may be longer than one record, which offset_of would
  // refuse; the next check covers the full run.
  off_t offset = offset_of(n, 0);
  if (out.size() > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max() - offset))
    throw Failure(63);
  std::size_t got = read_at(descriptor, offset, out.data(), out.size());
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(got), out.end(), 0);
}

std::size_t RecordFile::read_records(std::int64_t n, std::span<unsigned char> out) const {
  int descriptor = fd();
  if (out.size() % record_length_ != 0) throw Failure(5);
  off_t offset = offset_of(n, 0);
  std::size_t size = out.size();
  // Unlike read_run, a span reaching past the largest offset is shortened and not refused, since
  // the returned count tells the caller what was read.
  if (size > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max() - offset))
    size = static_cast<std::size_t>(std::numeric_limits<off_t>::max() - offset);
  std::size_t got = read_at(descriptor, offset, out.data(), size);
  // With 100-byte records and 250 bytes read this gives 2; the last 50 bytes are in out but not
  // counted.
  return got / record_length_;
}

void RecordFile::write(std::int64_t n, std::span<const unsigned char> in) {
  int descriptor = fd();
  off_t offset = offset_of(n, in.size());
  if (access_ == Access::read) throw Failure(54);
  write_at(descriptor, offset, in.data(), in.size());
}

void RecordFile::sync() {
  sync_file(fd());
}

void RecordFile::close() {
  if (!fd_.is_open()) return;
  fd_.close();
}

}  // namespace os
