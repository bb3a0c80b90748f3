// What the page of two revisions shows of their comparison beside the new board: per new
// terminal what became of it, and the old values of every terminal that moved, changed or went.
//
// The page's data (written only for a page of two revisions, see view_page.h): the JSON record's
// "compare" field, and the arrays "terminal-diff" (per new terminal its class and change bits,
// view_compare_page_code, as runs), "old-xy" (per row the old place, f64), "old-boxes" (per row
// the old covered box around it, f32) and "old-ints" (per row compare_old_int_count numbers).
// The rows are those of the moved and changed new terminals in the order of the terminals, then
// those of the removed old terminals in theirs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "view/view_board.h"
#include "view/view_compare.h"

/// Numbers per row of view_compare_page::old_ints, in this order.
enum : int32_t {
  compare_old_rotation = 0,   ///< whole degrees
  compare_old_side = 1,       ///< the pin's side; 1 for a via
  compare_old_range = 2,      ///< number in the "oldRanges" of the record
  compare_old_pad = 3,        ///< number in the record's "names" of its pad's name
  compare_old_component = 4,  ///< of a removed pin, its component's name; else -1
  compare_old_pin = 5,        ///< of a removed pin, its pin name; else -1
  compare_old_net = 6,        ///< of a removed terminal, its net's name; else -1
  compare_old_int_count = 7,
};

/// A new terminal's number in "terminal-diff": its view_compare_class, and its compare_changed_
/// bits above it.
inline int32_t view_compare_page_code(uint8_t compare_class, uint8_t changes) {
  return static_cast<int32_t>(compare_class | changes << 2);
}

struct view_compare_page {
  std::string against;  ///< the old revision's name, as the page names it
  int64_t added = 0;
  int64_t removed = 0;
  int64_t moved = 0;
  int64_t changed = 0;
  int64_t unchanged = 0;
  std::vector<int32_t> diff_runs;      ///< pairs of a run's first terminal and its code
  std::vector<double> old_xy;          ///< per row: x, y
  std::vector<float> old_boxes;        ///< per row: the covered box around the old place
  std::vector<int32_t> old_ints;       ///< per row: compare_old_int_count numbers
  std::vector<view_range> old_ranges;  ///< the old board's layer ranges
  std::vector<std::string> names;      ///< the names the rows use, each once
  std::string summary;                 ///< the console's summary (view_compare_summary)
};

/// Makes the page's data of a comparison, read off the two sides (the old side's board keeps
/// its placements, ranges, components, pin names and nets) and the numbering of their names.
void view_compare_page_make(view_compare_page& page, const view_compare& changes,
                            const view_compare_revision& old_side, const view_compare_numbering& numbering);
