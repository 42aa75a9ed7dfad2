#pragma once
// A seam for tests: while a FailWritesAfter lives, the writes of the os layer (write_all,
// write_at, and so every write of ReplaceFile, create_file_once, TextOutput and RecordFile)
// succeed for the first `bytes` bytes and then fail with `error`, as a disk that fills up
// does: the write that crosses the limit is cut short at it, the next one fails. It also
// counts the write calls made meanwhile, and can cut every write short at `max_per_call`
// bytes, as a pipe or a signal may. Without a guard nothing is checked but one pointer.
// `error` is any errno value but EINTR (which the writes retry).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace os::detail {

// For the write functions of os/: how many of `size` (> 0) bytes a write may pass (all of them
// when no guard is active); 0 with errno set when the write must fail.
std::size_t allowed_write(std::size_t size);
// Counts the bytes a write passed.
void note_written(std::size_t bytes);

}  // namespace os::detail

namespace os::testing {

class FailWritesAfter {
 public:
  static constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

  FailWritesAfter(std::uint64_t bytes, int error,
                  std::size_t max_per_call = std::numeric_limits<std::size_t>::max());
  ~FailWritesAfter();  // the guard that was active before comes back
  FailWritesAfter(const FailWritesAfter&) = delete;
  FailWritesAfter& operator=(const FailWritesAfter&) = delete;

  // Bytes written and write calls made (failed ones included) while this guard was active.
  std::uint64_t written() const { return written_.load(); }
  std::uint64_t calls() const { return calls_.load(); }

 private:
  friend std::size_t detail::allowed_write(std::size_t size);
  friend void detail::note_written(std::size_t bytes);

  std::uint64_t limit_;
  int error_;
  std::size_t max_per_call_;
  std::atomic<std::uint64_t> written_{0};
  std::atomic<std::uint64_t> calls_{0};
  FailWritesAfter* previous_;
};

}  // namespace os::testing
