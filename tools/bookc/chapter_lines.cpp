#include "chapter_lines.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "os/posix_file.hpp"

namespace bookc {

namespace {

constexpr std::string_view kChapter = "@chapter";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// The bytes of a line's start that tell a chapter line: the mark, "@chapter" and two more (CR
// and LF).
constexpr std::size_t kStartBytes = kByteOrderMark.size() + kChapter.size() + 2;

// Whether the line starting `start` (cut short only where the file ends) begins a chapter.
bool is_chapter_line(std::string_view start, bool first_line) {
  if (first_line && start.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    start.remove_prefix(kByteOrderMark.size());
  if (start.substr(0, kChapter.size()) != kChapter) return false;
  std::string_view rest = start.substr(kChapter.size());
  if (rest.empty()) return true;
  char next = rest[0];
  if (next == ' ' || next == '\t' || next == '\n') return true;
  return next == '\r' && (rest.size() == 1 || rest[1] == '\n');
}

}  // namespace

std::optional<std::int32_t> count_chapter_lines(const std::filesystem::path& path) {
  // Looked at by name first: opening a FIFO would let a writer waiting for its reader go on.
  struct stat named {};
  if (::stat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return std::nullopt;
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::nullopt;
  os::FileDescriptor file(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;

  std::vector<char> buffer(std::size_t{1} << 20);
  std::int64_t count = 0;
  std::size_t kept = 0;  // bytes of a line's start carried over from the last read
  bool at_line_start = true;
  bool first_line = true;
  for (;;) {
    ssize_t got = ::read(fd, buffer.data() + kept, buffer.size() - kept);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    const bool at_end = got == 0;
    const std::size_t size = kept + static_cast<std::size_t>(got);
    kept = 0;
    std::size_t pos = 0;
    while (pos < size) {
      if (at_line_start) {
        if (size - pos < kStartBytes && !at_end) {
          // Too little of the line here to tell: it is looked at again after the next read.
          kept = size - pos;
          std::memmove(buffer.data(), buffer.data() + pos, kept);
          break;
        }
        std::string_view start(buffer.data() + pos, std::min(kStartBytes, size - pos));
        count += is_chapter_line(start, first_line) ? 1 : 0;
        at_line_start = false;
        first_line = false;
      }
      const void* line_end = std::memchr(buffer.data() + pos, '\n', size - pos);
      if (line_end == nullptr) {
        pos = size;
        break;
      }
      pos = static_cast<std::size_t>(static_cast<const char*>(line_end) - buffer.data()) + 1;
      at_line_start = true;
    }
    if (at_end) break;
  }
  if (count > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(count);
}

}  // namespace bookc
