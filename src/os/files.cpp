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

bool file_exists(const fs::path& dir, std::string_view name) {
  struct stat st {};
  return ::stat(resolve(dir, name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void remove_file(const fs::path& dir, std::string_view name) {
  fs::path path = resolve(dir, name);
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) throw Failure(75);
  if (::unlink(path.c_str()) != 0) throw failure_from_errno(errno);
}

void rename_file(const fs::path& dir, std::string_view from, std::string_view to) {
  fs::path source = resolve(dir, from);
  struct stat source_st {};
  if (::lstat(source.c_str(), &source_st) != 0) throw failure_from_errno(errno);
  fs::path target = resolve(dir, to);
  struct stat target_st {};
  if (::lstat(target.c_str(), &target_st) == 0) {
    // The same file under another spelling is a change of letter case, not a clash.
    bool same = target_st.st_dev == source_st.st_dev && target_st.st_ino == source_st.st_ino;
    if (!same) throw Failure(58);
    target = dir / to;
  }
  if (!is_dos_name(to)) throw Failure(64);
  if (::rename(source.c_str(), target.c_str()) != 0) throw failure_from_errno(errno);
}

std::int64_t file_length(const fs::path& path) {
  struct stat st {};
  if (::stat(resolve(path).c_str(), &st) != 0) throw failure_from_errno(errno);
  if (S_ISDIR(st.st_mode)) throw Failure(75);
  return static_cast<std::int64_t>(st.st_size);
}

std::uint64_t free_space(const fs::path& dir) {
  struct statvfs st {};
  if (::statvfs(dir.c_str(), &st) != 0) throw failure_from_errno(errno);
  return static_cast<std::uint64_t>(st.f_bavail) * static_cast<std::uint64_t>(st.f_frsize);
}

void remove_matching(const fs::path& dir, std::string_view pattern) {
  for (const std::string& name : list_matching(dir, pattern)) {
    if (::unlink((dir / name).c_str()) != 0 && errno != ENOENT) throw failure_from_errno(errno);
  }
}

}  // namespace os
