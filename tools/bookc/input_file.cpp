/*
 * Input files are judged by their open descriptor, not by their path, so the file read_input_file
 * reads is the very one it has checked. OpenInput opens, classifies and, in its destructor,
 * closes; check_input_file stops after that, while read_input_file goes on to read, testing the
 * limit first against the size fstat gave and again against the bytes that really came.
 */
#include "input_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace bookc {

namespace {

class OpenInput {
 public:
  // Opens without blocking (a FIFO without a writer would wait otherwise) and learns what is
  // there before anything is read.
  explicit OpenInput(const std::filesystem::path& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
      problem_ = {InputProblem::Kind::unreadable, std::strerror(errno)};
      return;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
      problem_ = {InputProblem::Kind::unreadable, std::strerror(errno)};
    } else if (S_ISDIR(st.st_mode)) {
      problem_.kind = InputProblem::Kind::directory;
    } else if (!S_ISREG(st.st_mode)) {
      problem_.kind = InputProblem::Kind::not_regular;
    } else {
      size_ = static_cast<std::uint64_t>(st.st_size);
    }
  }
  ~OpenInput() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenInput(const OpenInput&) = delete;
  OpenInput& operator=(const OpenInput&) = delete;

  int fd() const { return fd_; }
  std::uint64_t size() const { return size_; }
  const InputProblem& problem() const { return problem_; }

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
  InputProblem problem_;
};

}  // namespace

std::string InputProblem::text(const std::string& limit_text) const {
  switch (kind) {
    case Kind::none:
      return {};
    case Kind::unreadable:
      return "cannot be read: " + reason;
    case Kind::directory:
      return "is a directory, not a regular file";
    case Kind::not_regular:
      return "is not a regular file";
    case Kind::too_large:
      return limit_text.empty() ? "is too large" : "is larger than " + limit_text;
  }
  return {};
}

InputProblem check_input_file(const std::filesystem::path& path) {
  // The problem is copied into the result before the temporary closes the file.
  return OpenInput(path).problem();
}

InputProblem read_input_file(const std::filesystem::path& path, std::size_t limit,
                             std::string& bytes) {
  bytes.clear();
  OpenInput input(path);
  if (input.problem()) return input.problem();
  if (input.size() > limit) return {InputProblem::Kind::too_large, {}};
  bytes.resize(static_cast<std::size_t>(input.size()));
  std::size_t have = 0;
  // One byte of room past the limit tells a file that has grown since fstat.
  for (;;) {
    // A full buffer has to grow before the next read: asking for 0 bytes would return 0 and look
    // like the end of the file. With a limit of 10 and a file of 4 bytes, the buffer grows from 4
    // to 11, the next read gives 0 and 4 bytes are kept.
    if (have == bytes.size()) {
      if (have > limit) break;
      bytes.resize(std::min(limit + 1, std::max<std::size_t>(have * 2, 4096)));
    }
    ssize_t n = ::read(input.fd(), bytes.data() + have, bytes.size() - have);
    if (n < 0) {
      // A signal came before any data did; nothing is lost by reading again.
      if (errno == EINTR) continue;
      InputProblem problem{InputProblem::Kind::unreadable, std::strerror(errno)};
      bytes.clear();
      return problem;
    }
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  bytes.resize(have);
  if (have > limit) {
    bytes.clear();
    return {InputProblem::Kind::too_large, {}};
  }
  return {};
}

}  // namespace bookc
