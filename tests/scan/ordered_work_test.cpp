// Work on several threads, taken in order: every item once, in order, however unevenly the
// items take; a stop ends it with few items done ahead; a failure surfaces at its item's turn.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "scan/ordered_work.hpp"

namespace ordered_work_test {

namespace {

// Items whose work takes longer for low numbers, so later items finish first.
void uneven_work(std::size_t i) {
  if (i % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
}

}  // namespace

TEST(OrderedWork, TakesEveryItemOnceInOrder) {
  for (unsigned threads : {1u, 2u, 8u}) {
    SCOPED_TRACE(threads);
    const std::size_t items = 200;
    std::vector<std::size_t> results(scan::window_size(threads));
    std::atomic<int> done{0};
    std::vector<std::size_t> taken;
    scan::run_ordered(
        items, threads,
        [&](std::size_t i, unsigned worker) {
          EXPECT_LT(worker, threads);
          uneven_work(i);
          results[i % results.size()] = i * 3;
          ++done;
        },
        [&](std::size_t i) {
          EXPECT_EQ(results[i % results.size()], i * 3);
          taken.push_back(i);
          return true;
        });
    EXPECT_EQ(done.load(), 200);
    ASSERT_EQ(taken.size(), items);
    for (std::size_t i = 0; i < items; ++i) EXPECT_EQ(taken[i], i);
  }
}

TEST(OrderedWork, AStopBeginsNoMoreItems) {
  const unsigned threads = 4;
  std::mutex mutex;
  std::set<std::size_t> begun;
  scan::run_ordered(
      1000, threads,
      [&](std::size_t i, unsigned) {
        std::lock_guard lock(mutex);
        begun.insert(i);
      },
      [&](std::size_t i) { return i < 10; });
  // Item 10 said stop: nothing began beyond what the window let run ahead of it.
  EXPECT_LE(*begun.rbegin(), 10 + scan::window_size(threads));
}

TEST(OrderedWork, AFailureIsThrownAtItsItemsTurn) {
  for (unsigned threads : {1u, 6u}) {
    SCOPED_TRACE(threads);
    std::vector<std::size_t> taken;
    EXPECT_THROW(scan::run_ordered(
                     100, threads,
                     [&](std::size_t i, unsigned) {
                       uneven_work(i);
                       if (i == 5) throw std::runtime_error("unreadable");
                     },
                     [&](std::size_t i) {
                       taken.push_back(i);
                       return true;
                     }),
                 std::runtime_error);
    EXPECT_EQ(taken, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
  }
}

}  // namespace ordered_work_test
