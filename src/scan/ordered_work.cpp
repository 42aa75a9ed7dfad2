#include "scan/ordered_work.hpp"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <thread>
#include <utility>
#include <vector>

namespace scan {

unsigned available_threads() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
  unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
}

unsigned threads_for_pages(std::int64_t pages) {
  constexpr std::int64_t kPagesPerThread = 1000;
  const std::int64_t wanted = std::max<std::int64_t>(pages / kPagesPerThread, 1);
  return static_cast<unsigned>(std::min<std::int64_t>(wanted, available_threads()));
}

std::size_t window_size(unsigned threads) { return 2 * static_cast<std::size_t>(std::max(threads, 1u)); }

// What the workers and the taker share. Slot s carries items s, s + W, s + 2W ... one after the
// other: the worker of item i may begin once items up to i - W have been taken, and the taker
// waits until item i is ready in its slot, on that slot's own word. Workers that are a whole
// window ahead sleep on one word, the count of items taken, and are woken together once half
// a window has been taken (or when the taker is about to wait itself): one wake-up for many
// hand-overs, which matters where waking a thread on another processor costs as much as reading
// a few dozen pages.
class OrderedWork::Board {
 public:
  Board(std::size_t items, std::size_t window) : items_(items), slots_(window) {}

  // The next item for a worker, once its slot is free; false when none is to be begun.
  bool claim(std::size_t& item) {
    const std::size_t i = next_.fetch_add(1);
    if (i >= items_ || stopped_.load()) return false;
    for (Index t = taken_.load(); i >= static_cast<std::size_t>(t) + slots_.size();
         t = taken_.load()) {
      if (stopped_.load()) return false;
      taken_.wait(t);
    }
    // (After a stop the count is the largest there is, and the loop ends here.)
    if (stopped_.load()) return false;
    item = i;
    return true;
  }

  void finish(std::size_t item, std::exception_ptr failure) {
    Slot& slot = slot_of(item);
    slot.failure = std::move(failure);
    slot.ready.store(static_cast<Index>(item + 1));
    slot.ready.notify_one();
  }

  // Waits for the item's work; gives its exception, if any.
  std::exception_ptr wait_for(std::size_t item) {
    Slot& slot = slot_of(item);
    const auto done = static_cast<Index>(item + 1);
    Index v = slot.ready.load();
    if (v != done) wake_workers();  // none may sleep on a slot that is free
    for (; v != done; v = slot.ready.load()) slot.ready.wait(v);
    return std::exchange(slot.failure, nullptr);
  }

  // The item has been taken: its slot is free for the item a window later.
  void taken(std::size_t item) {
    taken_.store(static_cast<Index>(item + 1));
    if ((item + 1) % std::max<std::size_t>(slots_.size() / 2, 1) == 0) wake_workers();
  }

  // No item is begun from now on; the workers that wait for a slot give up.
  void stop() {
    stopped_.store(true);
    // A new value, so that a worker about to sleep on the old one wakes at once.
    taken_.store(~Index{0});
    taken_.notify_all();
  }

 private:
  // 32 bits: what the platform waits on directly. Item numbers stay far below its range (a
  // book's pages fit in 31 bits, and a block holds many).
  using Index = std::uint32_t;
  struct Slot {
    std::atomic<Index> ready{0};
    std::exception_ptr failure;
  };
  Slot& slot_of(std::size_t item) { return slots_[item % slots_.size()]; }
  void wake_workers() {
    const Index t = taken_.load();
    if (t != woken_at_) {
      woken_at_ = t;
      taken_.notify_all();
    }
  }

  std::size_t items_;
  std::atomic<std::size_t> next_{0};
  std::atomic<Index> taken_{0};
  Index woken_at_ = 0;  // the taker's own: the count the workers were last woken at
  std::atomic<bool> stopped_{false};
  std::vector<Slot> slots_;
};

OrderedWork::OrderedWork(std::size_t items, unsigned threads,
                         std::function<void(std::size_t, unsigned)> work)
    : work_(std::move(work)),
      board_(std::make_unique<Board>(items, window_size(threads))) {
  if (threads > items) threads = static_cast<unsigned>(items);
  if (threads <= 1) return;
  workers_.reserve(threads);
  for (unsigned w = 0; w < threads; ++w)
    workers_.emplace_back([this, w] {
      std::size_t item = 0;
      while (board_->claim(item)) {
        std::exception_ptr failure;
        try {
          work_(item, w);
        } catch (...) {
          failure = std::current_exception();
        }
        board_->finish(item, std::move(failure));
      }
    });
}

OrderedWork::~OrderedWork() { stop(); }

void OrderedWork::wait(std::size_t item) {
  if (workers_.empty()) return work_(item, 0);
  if (std::exception_ptr failure = board_->wait_for(item)) {
    stop();
    std::rethrow_exception(failure);
  }
}

void OrderedWork::release(std::size_t item) {
  if (!workers_.empty()) board_->taken(item);
}

void OrderedWork::stop() {
  board_->stop();
  workers_.clear();  // joins them
}

void run_ordered(std::size_t items, unsigned threads,
                 const std::function<void(std::size_t, unsigned)>& work,
                 const std::function<bool(std::size_t)>& take) {
  OrderedWork ordered(items, threads, work);
  for (std::size_t i = 0; i < items; ++i) {
    ordered.wait(i);
    const bool go_on = take(i);
    ordered.release(i);
    if (!go_on) return;
  }
}

}  // namespace scan
