#pragma once
// Work items done on several threads and taken in order on the calling thread: the scans of the
// batch commands split a book's pages into blocks, scan the blocks on every core, and print what
// each block found in page order.
//
//   run_ordered(items, threads, [&](std::size_t i, unsigned worker) { scan block i },
//               [&](std::size_t i) { print block i; return true; });
//
// The results live in the caller's slots: item i's in slot i % window_size(threads), free again
// once take(i) has returned. At most that many items are done ahead of the one taken, so memory
// stays bounded however long the work.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace scan {

// The threads a scan may use: the processors this process may run on.
unsigned available_threads();

// The threads for a scan of that many pages: one for each 1,000 pages (a thread costs about what
// reading a few hundred pages does), as many as available_threads() at most, at least 1.
unsigned threads_for_pages(std::int64_t pages);

// The result slots run_ordered uses for that many threads (at least 1).
std::size_t window_size(unsigned threads);

// Items 0..items-1 done on `threads` worker threads (numbered 0..threads-1), each begun as soon as
// its slot is free, and waited for in order by the one thread that owns this object: the scan on
// the screen waits for each block when the event loop has shown the one before. With threads <= 1
// there are no workers, and wait(i) does the item's work itself.
class OrderedWork {
 public:
  OrderedWork(std::size_t items, unsigned threads,
              std::function<void(std::size_t item, unsigned worker)> work);
  // Stops, and waits for the workers.
  ~OrderedWork();
  OrderedWork(const OrderedWork&) = delete;
  OrderedWork& operator=(const OrderedWork&) = delete;

  // Waits until the work of item i (the next in order) is done; an exception from it is thrown
  // here.
  void wait(std::size_t item);
  // Item i's slot is free again (after wait(i)).
  void release(std::size_t item);
  // No item is begun from now on; those under way end.
  void stop();
  // The worker threads (0: the items are done by wait()).
  unsigned threads() const { return static_cast<unsigned>(workers_.size()); }

 private:
  class Board;
  std::function<void(std::size_t, unsigned)> work_;
  std::unique_ptr<Board> board_;
  std::vector<std::jthread> workers_;
};

// Runs work(i, worker) for items 0..items-1 on `threads` worker threads, or on the calling thread
// when threads <= 1, and take(i) on the calling thread in the order of i, each once its work is
// done. When take gives false, no item is begun after that; those under way end, and run_ordered
// returns. An exception from work is thrown here when its item's turn comes, after the workers
// have ended; one from take, at once, likewise.
void run_ordered(std::size_t items, unsigned threads,
                 const std::function<void(std::size_t item, unsigned worker)>& work,
                 const std::function<bool(std::size_t item)>& take);

}  // namespace scan
