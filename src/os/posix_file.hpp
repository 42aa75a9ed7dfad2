#pragma once
// Plain files by descriptor, for the file classes of os/ and for the readers above it that
// read a file in blocks of their own (the page scanner, figure and chart files, packages): a
// file descriptor owner, opening with the reader's rules for what may be opened, and complete
// reads and writes with failures as os::Failure.
#include <sys/types.h>

#include <cstddef>
#include <filesystem>

#include "os/file_identity.hpp"

namespace os {

class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor();

  int get() const { return fd_; }
  bool is_open() const { return fd_ >= 0; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes and throws the failure close reports (a write that failed late, a full disk).
  void close();

 private:
  int fd_ = -1;
};

enum class OpenMode {
  read,            // an existing file, read only
  read_write,      // read and written in place; created when missing
  write_truncate,  // emptied and written; created when missing
  append,          // written at its end; created when missing
  create_new,      // a file the reader makes by name and deletes again ("zeb.tmp")
};

// Opens `path` as given (os::Directory finds names without regard to letter case).
//
// Only regular files are opened. Reading follows symbolic links (a library of linked books is
// normal); the other modes do not: a link there is refused, so nothing outside is written
// through it, and so is a file with more than one name (a hard link: the other name could be
// a book, which the reader never writes into). The open itself never waits (it is made
// non-blocking; for writing, the descriptor is made blocking again once fstat has shown a
// regular file, while one for reading stays as it is, the flag having no effect on a regular
// file's reads), so a FIFO or a device named like a book does not hang the reader. Whatever is
// there and is not a regular file (a directory, a FIFO, a device, a socket, for writing also a
// link or a file of several links) is Failure 75: the name is taken, but not by a file the
// reader can use.
//
// A missing file gives Failure 53 in read mode; the other modes create it, and a name that is
// not a valid short name gives Failure 64 then, a directory that is not there 76. create_new
// never opens what is there: any entry of that name, a link included, is Failure 58.
FileDescriptor open_file(const std::filesystem::path& path, OpenMode mode);
// The same, giving also the identity the fstat of the opening found (before write_truncate
// empties the file): what a reader of the file needs to know of it, its length, with no second
// fstat.
FileDescriptor open_file(const std::filesystem::path& path, OpenMode mode, FileIdentity& opened);

// Reads up to `size` bytes at `offset`; fewer only at the end of the file.
std::size_t read_at(int fd, off_t offset, unsigned char* data, std::size_t size);
// Reads up to `size` bytes from the current position; fewer only at the end of the file.
std::size_t read_some(int fd, unsigned char* data, std::size_t size);
// Write everything, a short write retried for the rest; a write that makes no progress is
// Failure 61. Both go through the write fault seam of os/write_faults.hpp.
void write_at(int fd, off_t offset, const unsigned char* data, std::size_t size);
void write_all(int fd, const char* data, std::size_t size);
// One write to a non-blocking descriptor (a pipe into a child program), through the same
// seam: the bytes it took, 0 when the descriptor cannot take any now (EAGAIN). A failure
// (EPIPE once the reader of the pipe has gone) is an os::Failure.
std::size_t write_some(int fd, const char* data, std::size_t size);

// fsync, failures as os::Failure.
void sync_file(int fd);

// Takes an exclusive advisory lock on the open file (flock), waiting while another holder has
// it; it goes when the descriptor is closed. Other readers of the same book directory take it
// too before they add to or rewrite a file, so they take turns. Any open mode can be locked.
void lock_exclusive(int fd);

}  // namespace os
