#include "os/posix_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "os/failure.hpp"
#include "os/names.hpp"

namespace os::detail {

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
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::read:
      flags |= O_RDONLY;
      break;
    case OpenMode::read_write:
      flags |= O_RDWR;
      break;
    case OpenMode::write_truncate:
      flags |= O_WRONLY | O_TRUNC;
      break;
    case OpenMode::append:
      flags |= O_WRONLY | O_APPEND;
      break;
  }
  struct stat st {};
  bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) throw Failure(75);
  if (!exists && mode != OpenMode::read) {
    if (!is_dos_name(path.filename().string())) throw Failure(64);
    flags |= O_CREAT;
  }
  int fd;
  do {
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // Creating in a directory that is not there: the path, not the file, is missing.
    if (errno == ENOENT && (flags & O_CREAT) != 0) throw Failure(76);
    throw failure_from_errno(errno);
  }
  return FileDescriptor(fd);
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

void write_at(int fd, off_t offset, const unsigned char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::pwrite(fd, data + done, size - done, offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw failure_from_errno(errno);
    }
    if (n == 0) throw Failure(61);
    done += static_cast<std::size_t>(n);
  }
}

void write_all(int fd, const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw failure_from_errno(errno);
    }
    if (n == 0) throw Failure(61);
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace os::detail
