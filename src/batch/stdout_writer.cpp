/*
 * Gathers output in memory and writes it to the descriptor once another piece would take it past 1
 * MiB. Destruction writes nothing, so a caller must end with flush().
 */
#include "batch/stdout_writer.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace batch {

bool StdoutWriter::write(std::string_view text) {
  if (!usable()) return false;
  if (held_.size() + text.size() > kFlushSize) {
    if (!flush()) return false;
    // A large piece goes out as it is, not through the buffer.
    if (text.size() >= kFlushSize) return write_out(text);
  }
  held_.append(text);
  return true;
}

bool StdoutWriter::flush() {
  if (!usable()) return false;
  bool ok = write_out(held_);
  held_.clear();
  return ok;
}

bool StdoutWriter::write_out(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EPIPE)
        closed_ = true;
      else
        failure_ = std::strerror(errno);
      return false;
    }
    // The system may take only part of the bytes, so the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace batch
