#include "ground/ordered_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

/// What one run saw: for each item, how often it was done, whether in line, and the order the
/// items were finished in.
struct run_record {
  std::mutex lock;
  std::vector<int> done_count;
  std::vector<char> in_line;
  std::vector<std::size_t> finished;
  std::vector<std::thread::id> done_by;
  bool done_too_far_ahead = false;
  bool in_line_out_of_turn = false;
  bool finished_before_done = false;
  std::atomic<std::size_t> finished_count{0};
};

/// A helper's own count of the items it did: one State for each thread.
struct counting_state {
  int items = 0;
};

}  // namespace

TEST(OrderedWork, EveryItemIsDoneOnceAndFinishedInOrder) {
  struct row {
    std::size_t count;
    int threads;
    std::size_t ahead;
  };
  // Among them any number ahead, however large.
  const row rows[] = {{0, 1, 1},  {0, 4, 4},   {1, 1, 1},     {1, 4, 4},       {2, 2, 1},       {7, 1, 7},
                      {7, 2, 2},  {50, 2, 4},  {50, 3, 50},   {200, 4, 8},     {200, 4, 1},     {5, 1, SIZE_MAX},
                      {60, 3, SIZE_MAX}};
  for (const row& r : rows) {
    SCOPED_TRACE("count " + std::to_string(r.count) + ", threads " + std::to_string(r.threads) + ", ahead " +
                 std::to_string(r.ahead));
    run_record seen;
    seen.done_count.assign(r.count, 0);
    seen.in_line.assign(r.count, 0);
    seen.done_by.assign(r.count, {});
    const std::thread::id caller = std::this_thread::get_id();
    ordered_work_run<counting_state>(
        r.count, r.threads, r.ahead,
        [&](counting_state& state, std::size_t item, bool in_line) {
          ++state.items;
          // An item is done only within `ahead` of the items finished.
          if (item - seen.finished_count.load() >= r.ahead) seen.done_too_far_ahead = true;
          // In line: every item before it is finished.
          if (in_line && seen.finished_count.load() != item) seen.in_line_out_of_turn = true;
          // Some work, so that the helpers get items too.
          volatile unsigned sink = 0;
          for (unsigned i = 0; i < 2000; ++i) sink = sink + i;
          std::lock_guard hold(seen.lock);
          ++seen.done_count[item];
          seen.in_line[item] = in_line ? 1 : 0;
          seen.done_by[item] = std::this_thread::get_id();
        },
        [&](std::size_t item) {
          std::lock_guard hold(seen.lock);
          if (seen.done_count[item] != 1) seen.finished_before_done = true;
          seen.finished.push_back(item);
          seen.finished_count.store(seen.finished.size());
        });
    ASSERT_EQ(seen.finished.size(), r.count);
    for (std::size_t i = 0; i < r.count; ++i) {
      EXPECT_EQ(seen.done_count[i], 1) << "item " << i;
      EXPECT_EQ(seen.finished[i], i);
      // An item done in line was done by the caller; one done by a helper never is.
      if (seen.in_line[i] != 0) {
        EXPECT_EQ(seen.done_by[i], caller) << "item " << i;
      }
    }
    EXPECT_FALSE(seen.done_too_far_ahead);
    EXPECT_FALSE(seen.in_line_out_of_turn);
    EXPECT_FALSE(seen.finished_before_done);
    // The first item is the caller's, in line; on one thread every item is.
    if (r.count > 0) {
      EXPECT_EQ(seen.in_line[0], 1);
    }
    if (r.threads == 1) {
      for (std::size_t i = 0; i < r.count; ++i) EXPECT_EQ(seen.in_line[i], 1) << "item " << i;
    }
  }
}

TEST(OrderedWork, HelpersDoItemsTheCallerWaitsFor) {
  // The caller's first item takes long: the helpers meanwhile do the others, which the caller
  // then only finishes.
  std::vector<std::thread::id> done_by(6);
  std::atomic<int> helpers_done{0};
  const std::thread::id caller = std::this_thread::get_id();
  ordered_work_run<int>(
      done_by.size(), 2, done_by.size(),
      [&](int&, std::size_t item, bool) {
        if (item == 0) {
          while (helpers_done.load() < 5) std::this_thread::yield();
        } else {
          ++helpers_done;
        }
        done_by[item] = std::this_thread::get_id();
      },
      [](std::size_t) {});
  EXPECT_EQ(done_by[0], caller);
  for (std::size_t i = 1; i < done_by.size(); ++i) EXPECT_NE(done_by[i], caller) << "item " << i;
}

TEST(OrderedWork, AFinishThatThrowsLeavesNoHelperRunning) {
  // The exception reaches the caller; the helpers are waited for (a thread left running would
  // end the process).
  std::atomic<int> done{0};
  EXPECT_THROW(ordered_work_run<int>(
                   100, 3, 4, [&](int&, std::size_t, bool) { ++done; },
                   [](std::size_t item) {
                     if (item == 10) throw std::runtime_error("stop");
                   }),
               std::runtime_error);
  // Nothing beyond the window of the last item finished was done.
  EXPECT_LE(done.load(), 10 + 4 + 1);
}
