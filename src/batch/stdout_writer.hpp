#pragma once
// The batch commands' output: written to a file descriptor in large pieces. A reader of a pipe
// that has gone (`reader --find x | head -1`) ends the output quietly; any other failure to write
// (a full disk) is an error with its reason.
#include <cstddef>
#include <string>
#include <string_view>

namespace batch {

class StdoutWriter {
 public:
  explicit StdoutWriter(int fd) : fd_(fd) {}
  ~StdoutWriter() = default;
  StdoutWriter(const StdoutWriter&) = delete;
  StdoutWriter& operator=(const StdoutWriter&) = delete;

  // Appends to the output; what is held is written once it is large. False once the output is
  // closed or failed: nothing more need be made for it.
  bool write(std::string_view text);
  // Writes everything held.
  bool flush();

  // The reader of the output went away (EPIPE): no message, no error status.
  bool closed() const { return closed_; }
  // Another write failure: its reason (strerror), empty when none.
  const std::string& failure() const { return failure_; }
  bool usable() const { return !closed_ && failure_.empty(); }

 private:
  static constexpr std::size_t kFlushSize = 1 << 20;
  bool write_out(std::string_view bytes);

  int fd_;
  std::string held_;
  bool closed_ = false;
  std::string failure_;
};

}  // namespace batch
