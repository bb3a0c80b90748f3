// The progress line of a big board: on standard error, so that it never mixes with the reports
// on standard output. On a terminal it counts up in place; otherwise each stage is one line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/// Work items below which a stage says nothing.
constexpr int64_t view_progress_threshold = 100000;

struct view_progress {
  std::string stage;   ///< what is being done, e.g. "placing terminals"
  int64_t total = 0;   ///< items of the stage
  int64_t next = 0;    ///< the item count at which the line is next updated
  bool shown = false;  ///< the stage is big enough to be shown
  bool live = false;   ///< standard error is a terminal: the line is rewritten in place
};

/// Starts a stage of `total` items; says so when the stage is big.
void view_progress_start(view_progress& progress, std::string_view stage, int64_t total);
/// Updates the line for `done` items when it is due; cheap otherwise.
inline void view_progress_step(view_progress& progress, int64_t done);
/// Ends the stage's line.
void view_progress_end(view_progress& progress);

/// Rewrites the line with the share done (out of line: called rarely).
void view_progress_show(view_progress& progress, int64_t done);

inline void view_progress_step(view_progress& progress, int64_t done) {
  if (done >= progress.next) view_progress_show(progress, done);
}
