#pragma once
// What tells one file from another, or from itself changed: device, inode, length and
// modification time. The reader keeps the identity of the book it shows and compares it at
// every page display, so a book truncated or replaced while open is noticed.
#include <sys/types.h>

#include <cstdint>
#include <ctime>

struct stat;

namespace os {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  std::int64_t size = -1;
  struct timespec modified {};
  bool operator==(const FileIdentity& o) const {
    return device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
  }
};

// The identity of an open file; Failure when fstat fails.
FileIdentity identity_of(int fd);
// The identity an fstat or stat found.
FileIdentity identity_of(const struct stat& st);

}  // namespace os
