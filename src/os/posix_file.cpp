#include "os/posix_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "os/failure.hpp"
#include "os/names.hpp"
#include "os/write_faults.hpp"

namespace os {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

void FileDescriptor::close() {
  if (fd_ < 0) return;
  int fd = release();
  // Linux releases the descriptor even when close reports an error; never retry it.
  if (::close(fd) != 0 && errno != EINTR) throw failure_from_errno(errno);
}

FileDescriptor open_file(const std::filesystem::path& path, OpenMode mode) {
  FileIdentity opened;
  return open_file(path, mode, opened);
}

FileDescriptor open_file(const std::filesystem::path& path, OpenMode mode, FileIdentity& opened) {
  const bool writing = mode != OpenMode::read;
  int flags = O_CLOEXEC | O_NONBLOCK;
  switch (mode) {
    case OpenMode::read:
      flags |= O_RDONLY;
      break;
    case OpenMode::read_write:
      flags |= O_RDWR;
      break;
    case OpenMode::write_truncate:
      flags |= O_WRONLY;  // emptied below, once it is known to be a regular file
      break;
    case OpenMode::append:
      flags |= O_WRONLY | O_APPEND;
      break;
    case OpenMode::create_new:
      flags |= O_WRONLY | O_CREAT | O_EXCL;
      break;
  }
  if (writing) flags |= O_NOFOLLOW;
  if (mode == OpenMode::create_new) {
    if (!is_dos_name(path.filename().string())) throw Failure(64);
  } else if (writing) {
    // What is there already decides whether the file is created; something that is not a
    // regular file is not opened for writing at all (opening a device can have effects of its
    // own). The check after opening is the one that counts.
    struct stat st {};
    bool exists = ::lstat(path.c_str(), &st) == 0;
    if (exists && (!S_ISREG(st.st_mode) || st.st_nlink > 1)) throw Failure(75);
    if (!exists) {
      if (!is_dos_name(path.filename().string())) throw Failure(64);
      flags |= O_CREAT;
    }
  }
  int fd;
  do {
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    int err = errno;
    // Creating in a directory that is not there: the path, not the file, is missing.
    if (err == ENOENT && (flags & O_CREAT) != 0) throw Failure(76);
    // A link where nothing is followed, a FIFO without a reader.
    if (err == ELOOP || err == ENXIO) throw Failure(75);
    throw failure_from_errno(err);
  }
  FileDescriptor file(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw failure_from_errno(errno);
  if (!S_ISREG(st.st_mode)) throw Failure(75);
  if (writing && st.st_nlink > 1) throw Failure(75);
  opened = identity_of(st);
  // O_NONBLOCK changes nothing for a regular file's reads: a descriptor for reading keeps it
  // and costs no further call (discovery opens every book of the directory).
  if (!writing) return file;
  // Of the flags F_SETFL sets, the open asked for O_NONBLOCK and maybe O_APPEND: one call
  // takes the first back and keeps the second.
  if (::fcntl(fd, F_SETFL, flags & O_APPEND) != 0) throw failure_from_errno(errno);
  if (mode == OpenMode::write_truncate && ::ftruncate(fd, 0) != 0) throw failure_from_errno(errno);
  return file;
}

std::size_t read_at(int fd, off_t offset, unsigned char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::pread(fd, data + done, size - done, offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw failure_from_errno(errno);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

std::size_t read_some(int fd, unsigned char* data, std::size_t size) {
  for (;;) {
    ssize_t n = ::read(fd, data, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) throw failure_from_errno(errno);
  }
}

namespace {

// One write call (a positioned one when offset >= 0) through the write fault seam.
ssize_t write_once(int fd, const void* data, std::size_t size, off_t offset) {
  std::size_t allowed = detail::allowed_write(size);
  if (allowed == 0) return -1;
  ssize_t n = offset >= 0 ? ::pwrite(fd, data, allowed, offset) : ::write(fd, data, allowed);
  if (n > 0) detail::note_written(static_cast<std::size_t>(n));
  return n;
}

void write_fully(int fd, const void* data, std::size_t size, off_t offset) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = write_once(fd, bytes + done, size - done,
                           offset >= 0 ? offset + static_cast<off_t>(done) : -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw failure_from_errno(errno);
    }
    if (n == 0) throw Failure(61);
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

void write_at(int fd, off_t offset, const unsigned char* data, std::size_t size) {
  if (offset < 0) throw Failure(63);
  write_fully(fd, data, size, offset);
}

void write_all(int fd, const char* data, std::size_t size) {
  write_fully(fd, data, size, -1);
}

std::size_t write_some(int fd, const char* data, std::size_t size) {
  if (size == 0) return 0;
  for (;;) {
    ssize_t n = write_once(fd, data, size, -1);
    if (n > 0) return static_cast<std::size_t>(n);
    if (n == 0) throw Failure(61);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    throw failure_from_errno(errno);
  }
}

void sync_file(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) throw failure_from_errno(errno);
  }
}

void lock_exclusive(int fd) {
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) throw failure_from_errno(errno);
  }
}

}  // namespace os
