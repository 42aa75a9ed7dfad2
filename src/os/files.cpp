#include "os/files.hpp"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "os/failure.hpp"
#include "os/names.hpp"

namespace os {

namespace fs = std::filesystem;

std::int64_t file_length(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) throw failure_from_errno(errno);
  if (S_ISDIR(st.st_mode)) throw Failure(75);
  return static_cast<std::int64_t>(st.st_size);
}

std::uint64_t free_space(const fs::path& dir) {
  struct statvfs st {};
  if (::statvfs(dir.c_str(), &st) != 0) throw failure_from_errno(errno);
  return static_cast<std::uint64_t>(st.f_bavail) * static_cast<std::uint64_t>(st.f_frsize);
}

}  // namespace os
