/*
 * Sorts a terminal's layer range into one kind by comparing its ends with the outer layers, and
 * gives the word the page prints for each kind.
 */
#include "view/view_range.h"

view_range_kind view_range_classify(bool through, int32_t first, int32_t last, int32_t top, int32_t bottom) {
  if (through) return range_through;
  if (first < 0 || last < first || first < top || last > bottom) return range_unknown;
  bool at_top = first == top;
  bool at_bottom = last == bottom;
  // In a one-layer stack both ends match at once; that range counts as top, not through.
  if (at_top && at_bottom) return top == bottom ? range_top : range_through;
  if (first == last) {
    if (at_top) return range_top;
    if (at_bottom) return range_bottom;
    return range_buried;
  }
  if (at_top || at_bottom) return range_blind;
  return range_buried;
}

std::string_view view_range_word(view_range_kind kind) {
  switch (kind) {
    case range_through: return "through";
    case range_top: return "top";
    case range_bottom: return "bottom";
    case range_blind: return "blind";
    case range_buried: return "buried";
    default: return "unknown";
  }
}
