#pragma once
// Helpers shared by the file classes of os/: a file descriptor owner, opening with the
// platform's naming rules, and complete reads and writes with failures as os::Failure.
#include <sys/types.h>

#include <cstddef>
#include <filesystem>

namespace os::detail {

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

enum class OpenMode { read, read_write, write_truncate, append };

// Opens `path` as given (os::Directory finds names without regard to letter case). A missing
// file gives Failure 53 in read mode; the other modes create it, and a name that is not a valid short name gives
// Failure 64 then. A directory gives Failure 75.
FileDescriptor open_file(const std::filesystem::path& path, OpenMode mode);

// Reads up to `size` bytes at `offset`; fewer only at the end of the file.
std::size_t read_at(int fd, off_t offset, unsigned char* data, std::size_t size);
// Reads up to `size` bytes from the current position; fewer only at the end of the file.
std::size_t read_some(int fd, unsigned char* data, std::size_t size);
void write_at(int fd, off_t offset, const unsigned char* data, std::size_t size);
void write_all(int fd, const char* data, std::size_t size);

}  // namespace os::detail
