#include "scan/ordered_work.hpp"

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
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

std::size_t window_size(unsigned threads) { return 2 * static_cast<std::size_t>(std::max(threads, 1u)); }

namespace {

// What the workers and the taker share.
class Board {
 public:
  Board(std::size_t items, std::size_t window) : items_(items), slots_(window) {}

  // The next item for a worker, or false when none is to be begun.
  bool claim(std::size_t& item) {
    std::unique_lock lock(mutex_);
    space_.wait(lock, [&] { return stopped_ || next_ >= items_ || next_ < taken_ + slots_.size(); });
    if (stopped_ || next_ >= items_) return false;
    item = next_++;
    return true;
  }

  void finish(std::size_t item, std::exception_ptr failure) {
    {
      std::lock_guard lock(mutex_);
      Slot& slot = slots_[item % slots_.size()];
      slot.done = true;
      slot.failure = std::move(failure);
    }
    done_.notify_all();
  }

  // Waits for the item's work; gives its exception, if any.
  std::exception_ptr wait_for(std::size_t item) {
    std::unique_lock lock(mutex_);
    Slot& slot = slots_[item % slots_.size()];
    done_.wait(lock, [&] { return slot.done; });
    slot.done = false;
    return std::exchange(slot.failure, nullptr);
  }

  void taken(std::size_t item) {
    {
      std::lock_guard lock(mutex_);
      taken_ = item + 1;
    }
    space_.notify_all();
  }

  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    space_.notify_all();
  }

 private:
  struct Slot {
    bool done = false;
    std::exception_ptr failure;
  };
  std::mutex mutex_;
  std::condition_variable space_, done_;
  std::size_t items_;
  std::size_t next_ = 0, taken_ = 0;
  bool stopped_ = false;
  std::vector<Slot> slots_;
};

void run_here(std::size_t items, const std::function<void(std::size_t, unsigned)>& work,
              const std::function<bool(std::size_t)>& take) {
  for (std::size_t i = 0; i < items; ++i) {
    work(i, 0);
    if (!take(i)) return;
  }
}

}  // namespace

void run_ordered(std::size_t items, unsigned threads,
                 const std::function<void(std::size_t, unsigned)>& work,
                 const std::function<bool(std::size_t)>& take) {
  if (threads > items) threads = static_cast<unsigned>(items);
  if (threads <= 1) return run_here(items, work, take);

  Board board(items, window_size(threads));
  std::vector<std::jthread> workers;
  workers.reserve(threads);
  for (unsigned w = 0; w < threads; ++w)
    workers.emplace_back([&board, &work, w] {
      std::size_t item = 0;
      while (board.claim(item)) {
        std::exception_ptr failure;
        try {
          work(item, w);
        } catch (...) {
          failure = std::current_exception();
        }
        board.finish(item, std::move(failure));
      }
    });

  // The workers end before anything leaves this function, also by an exception.
  struct StopOnExit {
    Board& board;
    std::vector<std::jthread>& workers;
    ~StopOnExit() {
      board.stop();
      workers.clear();
    }
  } stop_on_exit{board, workers};

  for (std::size_t i = 0; i < items; ++i) {
    if (std::exception_ptr failure = board.wait_for(i)) {
      board.stop();
      workers.clear();
      std::rethrow_exception(failure);
    }
    bool go_on = take(i);
    board.taken(i);
    if (!go_on) return;
  }
}

}  // namespace scan
