// Two revisions of a board, compared terminal by terminal: which terminals of the new one were
// added, moved or changed, and which of the old one were removed.
//
// A pin terminal is the same terminal in both revisions when its component's name and its own
// name are the same, ignoring the case of letters; a via terminal when its net's name (ignoring
// case) and its place are. Of several terminals of one name, the first of the old revision pairs
// with the first of the new one, the second with the second, and so on in file order.
//
// A pair moved when its place, its turn or its side changed. It changed when it stands where it
// stood but its pad (a pad's name, ignoring case), that pad's shapes on its layer range, its
// covered box or its layer range changed. Otherwise it is unchanged. A terminal without a pair is
// added (new) or removed (old), but a via left without a pair moved rather than went: when an
// unpaired via of its net in the new revision lies within its pad's size of its old place (the
// larger side of its old covered box), the nearest such via (the first in file order of equally
// near ones, among the first view_compare_via_candidates near its place) is its new place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "view/view_board.h"

/// What became of a terminal of the new revision.
enum view_compare_class : uint8_t {
  compare_unchanged = 0,
  compare_added = 1,
  compare_moved = 2,
  compare_changed = 3,
};

/// What changed of a pair that stands where it stood: bits of view_compare::changes.
enum : uint8_t {
  compare_changed_pad = 1,
  compare_changed_shapes = 2,
  compare_changed_box = 4,
  compare_changed_layers = 8,
};

/// Unpaired vias of a net looked at, at most, near an old via's place.
constexpr int view_compare_via_candidates = 64;

struct view_compare {
  std::vector<uint8_t> classes;       ///< per terminal of the new revision: its view_compare_class
  std::vector<uint8_t> changes;       ///< per terminal of the new revision: the compare_changed_ bits
  std::vector<int32_t> old_terminal;  ///< per terminal of the new revision: its old one; -1 if added
  std::vector<int32_t> removed;       ///< terminals of the old revision without a new one, in order
  int64_t added = 0;
  int64_t moved = 0;
  int64_t changed = 0;
  int64_t unchanged = 0;
};

/// Compares the old revision's board with the new one's.
void view_compare_boards(view_compare& result, const view_board& old_board, const view_board& new_board);

/// The console's summary: "N added, N removed, N moved, N changed, N unchanged".
std::string view_compare_summary(const view_compare& result);
