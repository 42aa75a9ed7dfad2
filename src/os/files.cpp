/*
 * Measures files and free space, creates a file under a temporary name and appends with a
 * roll-back on failure. Creation looks for an existing entry, fills the temporary block by block,
 * finishes it and then moves it into place; only a successful move gives the file its name.
 * Appending notes the length first, since that is what a failed write is cut back to. The guards
 * at the end redirect free_space through one shared pointer.
 */
#include "os/files.hpp"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "os/failure.hpp"
#include "os/names.hpp"
#include "os/posix_file.hpp"
#include "os/replace_file.hpp"
#include "os/signals.hpp"

namespace os {

namespace fs = std::filesystem;

namespace {
// create_file_once writes blocks of about this size.
constexpr std::size_t kCreateBlock = 256 * 1024;
}  // namespace

std::int64_t file_length(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) throw failure_from_errno(errno);
  // A directory has an st_size too, but it says nothing about content, so it is refused.
  if (S_ISDIR(st.st_mode)) throw Failure(75);
  return static_cast<std::int64_t>(st.st_size);
}

namespace {
// The innermost living guard, or null when the file system itself is to be asked.
testing::FixedFreeSpace* g_fixed_free_space = nullptr;
}  // namespace

std::uint64_t free_space(const fs::path& dir) {
  if (g_fixed_free_space != nullptr) return g_fixed_free_space->bytes();
  struct statvfs st {};
  if (::statvfs(dir.c_str(), &st) != 0) throw failure_from_errno(errno);
  // Both factors are widened first, so the product is computed in 64 bits: 1000 blocks of 4096
  // give 4096000.
  return static_cast<std::uint64_t>(st.f_bavail) * static_cast<std::uint64_t>(st.f_frsize);
}

CreateOnce create_file_once(const std::filesystem::path& path,
                            std::span<const unsigned char> record, std::uint64_t count) {
  if (!is_dos_name(path.filename().string())) throw Failure(64);
  // With an empty record the loop below never runs, and an empty file is still put in place.
  if (record.empty()) count = 0;
  // Made already: nothing to write (and nothing needs to be writable).
  struct stat st {};
  // lstat, so even a link that points nowhere counts as existing. This only saves work: another
  // program may make the entry after it, and the move below decides.
  if (::lstat(path.c_str(), &st) == 0) return CreateOnce::existed;

  detail::Temporary temporary(path);
  // One block of whole records, written as often as needed.
  std::uint64_t per_block =
      std::max<std::size_t>(1, kCreateBlock / std::max<std::size_t>(1, record.size()));
  // Records of 128 bytes give 2048 to a block, so a count of 5000 is written as 2048, 2048 and
  // 904. A record longer than kCreateBlock goes out one at a time, and a small count shrinks the
  // block.
  per_block = std::min(per_block, count);
  std::vector<unsigned char> block;
  block.reserve(static_cast<std::size_t>(per_block) * record.size());
  for (std::uint64_t i = 0; i < per_block; ++i)
    block.insert(block.end(), record.begin(), record.end());
  for (std::uint64_t left = count; left > 0;) {
    check_stop();
    std::uint64_t n = std::min(left, per_block);
    write_all(temporary.fd(), reinterpret_cast<const char*>(block.data()),
                      static_cast<std::size_t>(n) * record.size());
    left -= n;
  }
  // Catches a stop request that came during the last block, the last chance before the file gets
  // its name.
  check_stop();
  temporary.finish();
  if (!detail::move_unless_there(temporary.directory(), temporary.name(), temporary.target_name()))
    return CreateOnce::existed;  // the temporary goes with `temporary`
  temporary.placed();
  temporary.sync_directory();
  return CreateOnce::created;
}

void append_whole(const std::filesystem::path& path, std::string_view bytes) {
  FileDescriptor fd = open_file(path, OpenMode::append);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) throw failure_from_errno(errno);
  try {
    write_all(fd.get(), bytes.data(), bytes.size());
  } catch (...) {
    // What did go out is taken back; the failure of the write is the one to tell.
    while (::ftruncate(fd.get(), st.st_size) != 0 && errno == EINTR) {
    }
    throw;
  }
  // Closed by hand because the destructor drops an error of close, while this call throws it.
  fd.close();
}

}  // namespace os

namespace os::testing {

// previous_ is taken before the body replaces the pointer, so guards form a stack and must go in
// reverse order of their making.
FixedFreeSpace::FixedFreeSpace(std::uint64_t bytes) : bytes_(bytes), previous_(g_fixed_free_space) {
  g_fixed_free_space = this;
}

FixedFreeSpace::~FixedFreeSpace() { g_fixed_free_space = previous_; }

}  // namespace os::testing
