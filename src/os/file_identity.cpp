/*
 * Builds a FileIdentity from stat data; the descriptor form runs fstat and passes the result to
 * the other, so both fill it alike.
 */
#include "os/file_identity.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "os/failure.hpp"

namespace os {

FileIdentity identity_of(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw failure_from_errno(errno);
  return identity_of(st);
}

FileIdentity identity_of(const struct stat& st) {
  return {st.st_dev, st.st_ino, static_cast<std::int64_t>(st.st_size), st.st_mtim};
}

}  // namespace os
