/*
 * Limits and counts writes through a chain of guards linked by previous_, of which the one in
 * g_active applies. Each answer of allowed_write() depends on the total that note_written() has
 * added up so far.
 */
#include "os/write_faults.hpp"

#include <algorithm>
#include <cerrno>

namespace os {
namespace {
std::atomic<testing::FailWritesAfter*> g_active{nullptr};
}  // namespace

namespace testing {

FailWritesAfter::FailWritesAfter(std::uint64_t bytes, int error, std::size_t max_per_call)
    : limit_(bytes),
      error_(error),
      max_per_call_(max_per_call == 0 ? 1 : max_per_call),
      previous_(g_active.load()) {
  g_active.store(this);
}

FailWritesAfter::~FailWritesAfter() {
  // Guards must end in reverse order of creation, or g_active is left pointing at a destroyed one.
  g_active.store(previous_);
}

}  // namespace testing

namespace detail {

std::size_t allowed_write(std::size_t size) {
  testing::FailWritesAfter* guard = g_active.load(std::memory_order_relaxed);
  if (guard == nullptr) return size;
  guard->calls_.fetch_add(1);
  std::uint64_t written = guard->written_.load();
  if (written >= guard->limit_) {
    errno = guard->error_;
    return 0;
  }
  // With limit_ 10 and 8 bytes written, a request for 5 gets 2; once those are noted, the next
  // request fails.
  std::uint64_t left = std::min<std::uint64_t>(guard->limit_ - written, guard->max_per_call_);
  return left < size ? static_cast<std::size_t>(left) : size;
}

void note_written(std::size_t bytes) {
  if (testing::FailWritesAfter* guard = g_active.load(std::memory_order_relaxed))
    guard->written_.fetch_add(bytes);
}

}  // namespace detail
}  // namespace os
