// Ordered work: items 0 .. count - 1 that the calling thread finishes one after another, in
// order, while helper threads do the items ahead of it. The caller does an item itself whenever
// the next one it is to finish is not done, so no thread waits while there is an item to do,
// and an item the caller does while every item before it is finished is done "in line": the
// caller may then do it as a run on one thread would (a reading goes straight on into it).
// With one thread, or none that can be started, every item is done in line, in order: the same
// code as the threaded run.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

/// What the calling thread and the helpers share.
struct ordered_work {
  std::mutex lock;
  std::condition_variable changed;
  std::size_t count = 0;     ///< items
  std::size_t ahead = 1;     ///< items that may be done beyond the last one finished
  std::size_t next = 0;      ///< the next item to do
  std::size_t finished = 0;  ///< items finished
  std::vector<char> done;    ///< for each item: done, waiting to be finished
};

/// Takes the next item to do, if one may be done now. Called under the lock.
inline bool ordered_work_claim(ordered_work& work, std::size_t& item) {
  // Items are finished only once taken: `finished` never passes `next`.
  if (work.next == work.count || work.next - work.finished >= work.ahead) return false;
  item = work.next++;
  return true;
}

/// Does the claimed item and tells the others it is done.
template <typename State, typename Do>
void ordered_work_do(ordered_work& work, State& state, Do& do_item, std::size_t item, bool in_line) {
  do_item(state, item, in_line);
  {
    std::lock_guard hold(work.lock);
    work.done[item] = 1;
  }
  work.changed.notify_all();
}

/// A helper's loop: it does items as they may be done, until none is left.
template <typename State, typename Do>
void ordered_work_help(ordered_work& work, Do& do_item) {
  State state{};
  for (;;) {
    std::size_t item = 0;
    bool claimed = false;
    {
      std::unique_lock hold(work.lock);
      work.changed.wait(hold, [&] {
        claimed = ordered_work_claim(work, item);
        return claimed || work.next == work.count;
      });
    }
    if (!claimed) return;
    ordered_work_do(work, state, do_item, item, false);
  }
}

/// Does every item with `do_item(state, item, in_line)` and finishes each in order with
/// `finish(item)` on the calling thread. Up to `threads` - 1 helpers do items beside it, none
/// more than `ahead` items beyond the last one finished; each thread keeps a State of its own
/// (value-initialised) for the items it does. The caller does the first item itself, in line.
template <typename State, typename Do, typename Finish>
void ordered_work_run(std::size_t count, int threads, std::size_t ahead, Do do_item, Finish finish) {
  ordered_work work;
  work.count = count;
  work.ahead = std::max<std::size_t>(ahead, 1);
  work.done.assign(count, 0);
  // The first item is the caller's before any helper may claim it.
  work.next = count > 0 ? 1 : 0;
  std::vector<std::thread> helpers;
  // Whatever ends the caller's loop, the helpers claim nothing more and are waited for.
  struct joined {
    ordered_work& work;
    std::vector<std::thread>& helpers;
    ~joined() {
      {
        std::lock_guard hold(work.lock);
        work.next = work.count;
      }
      work.changed.notify_all();
      for (std::thread& helper : helpers) helper.join();
    }
  } join_helpers{work, helpers};
  if (threads > 1 && count > 1) {
    auto wanted = std::min(static_cast<std::size_t>(threads - 1), count - 1);
    helpers.reserve(wanted);
    for (std::size_t i = 0; i < wanted; ++i) {
      try {
        helpers.emplace_back(ordered_work_help<State, Do>, std::ref(work), std::ref(do_item));
      } catch (const std::system_error&) {
        break;  // the system has no room for another thread: those started do the work
      }
    }
  }
  State state{};
  if (count > 0) ordered_work_do(work, state, do_item, 0, true);
  for (std::size_t item = 0; item < count; ++item) {
    for (;;) {
      std::size_t claimed = 0;
      {
        std::unique_lock hold(work.lock);
        if (work.done[item] != 0) break;
        if (!ordered_work_claim(work, claimed)) {
          work.changed.wait(hold, [&] { return work.done[item] != 0; });
          break;
        }
      }
      ordered_work_do(work, state, do_item, claimed, claimed == item);
    }
    finish(item);
    {
      std::lock_guard hold(work.lock);
      ++work.finished;
    }
    work.changed.notify_all();
  }
}
