/*
 * Reports a stage's progress on standard error. Start shows it only when the total reaches
 * view_progress_threshold, and updates it live only when standard error is a terminal. Show
 * rewrites a percentage in place and sets `next`, the done count for the next update. End finishes
 * the live line and resets the state.
 */
#include "view/view_progress.h"

#include <unistd.h>

#include <cstdio>

namespace {
constexpr const char* progress_prefix = "quorbel-view: ";
}

void view_progress_start(view_progress& progress, std::string_view stage, int64_t total) {
  progress.stage.assign(stage);
  progress.total = total;
  progress.shown = total >= view_progress_threshold;
  progress.live = progress.shown && ::isatty(STDERR_FILENO) == 1;
  // At 0 the first check updates at once; INT64_MAX is never reached when not live.
  progress.next = progress.live ? 0 : INT64_MAX;
  if (progress.shown && !progress.live) {
    std::fprintf(stderr, "%s%s (%lld)\n", progress_prefix, progress.stage.c_str(), static_cast<long long>(total));
  }
}

void view_progress_show(view_progress& progress, int64_t done) {
  if (!progress.live) {
    progress.next = INT64_MAX;
    return;
  }
  // Total 200 and done 50 give 25; a total of 0 shows 100 rather than dividing by zero.
  int percent = progress.total > 0 ? static_cast<int>(done * 100 / progress.total) : 100;
  std::fprintf(stderr, "\r%s%s %3d%%", progress_prefix, progress.stage.c_str(), percent);
  std::fflush(stderr);
  // A step of one fiftieth of the total, at least 1: a total of 1000 means every 20 done.
  progress.next = done + (progress.total / 50 > 1 ? progress.total / 50 : 1);
}

void view_progress_end(view_progress& progress) {
  if (progress.live) {
    std::fprintf(stderr, "\r%s%s done\n", progress_prefix, progress.stage.c_str());
    std::fflush(stderr);
  }
  progress = view_progress{};
}
