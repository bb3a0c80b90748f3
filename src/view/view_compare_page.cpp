/*
 * Turns a comparison into the page's data: the counts and summary, each new terminal's code as
 * runs, and one row per moved, changed or removed terminal, holding its old place, box and
 * numbers. view_compare_page_make fills the runs first, then the rows of moved and changed new
 * terminals in terminal order, then the removed old terminals. add_row writes each row's shared
 * part. Names the rows use go through page_names, which numbers them in the page's own list on
 * first use.
 */
#include "view/view_compare_page.h"

#include <unordered_map>

namespace {

/// The names the rows use, each given the next number of the page's list when first used.
struct page_names {
  const view_compare_numbering& numbering;
  std::vector<std::string>& list;
  std::unordered_map<uint64_t, int32_t> numbers;

  /// The page's number of a name of one of the numbering's tables (0 owners, 1 pins, 2 pads);
  /// -1 for none.
  int32_t of(int table, int32_t number) {
    if (number < 0) return -1;
    // The table goes in the upper 32 bits and the number in the lower, so equal numbers of
    // different tables stay apart: table 1, number 5 gives 1 << 32 | 5.
    uint64_t key = uint64_t{static_cast<uint32_t>(table)} << 32 | static_cast<uint32_t>(number);
    // The list's current size is taken as the number only when the key is new; the name is then
    // appended, so the number is its index in the list.
    auto [at, added] = numbers.try_emplace(key, static_cast<int32_t>(list.size()));
    if (added) {
      const view_compare_names& names =
          table == 0 ? numbering.owners : table == 1 ? numbering.pins : numbering.pads;
      list.emplace_back(view_compare_name_text(names, number));
    }
    return at->second;
  }
};

/// Appends the row of an old terminal: its place, covered box, turn, side, range and pad.
void add_row(view_compare_page& page, const view_compare_revision& old_side, std::size_t o, page_names& names) {
  const view_board& board = *old_side.board;
  auto p = static_cast<std::size_t>(board.placement[o]);
  const int32_t* ints = &board.placement_ints[p * placement_int_count];
  page.old_xy.push_back(old_side.coordinate(2 * o));
  page.old_xy.push_back(old_side.coordinate(2 * o + 1));
  page.old_boxes.insert(page.old_boxes.end(), &board.placement_boxes[p * 4], &board.placement_boxes[p * 4] + 4);
  int32_t row[compare_old_int_count] = {};
  row[compare_old_rotation] = ints[placement_rotation];
  row[compare_old_side] = ints[placement_side];
  row[compare_old_range] = ints[placement_range];
  row[compare_old_pad] = names.of(2, old_side.pads[static_cast<std::size_t>(ints[placement_pad])]);
  row[compare_old_component] = -1;
  row[compare_old_pin] = -1;
  row[compare_old_net] = -1;
  page.old_ints.insert(page.old_ints.end(), row, row + compare_old_int_count);
}

}  // namespace

void view_compare_page_make(view_compare_page& page, const view_compare& changes,
                            const view_compare_revision& old_side, const view_compare_numbering& numbering) {
  page.added = changes.added;
  page.removed = static_cast<int64_t>(changes.removed.size());
  page.moved = changes.moved;
  page.changed = changes.changed;
  page.unchanged = changes.unchanged;
  page.summary = view_compare_summary(changes);
  page.old_ranges = old_side.board->ranges;
  page.diff_runs.clear();
  // A pair is pushed only where the code differs from the one before: codes 0,0,2,2,0 give the
  // runs (0,0), (2,2), (4,0).
  int32_t last = -1;
  for (std::size_t n = 0; n < changes.classes.size(); ++n) {
    int32_t code = view_compare_page_code(changes.classes[n], changes.changes[n]);
    if (n > 0 && code == last) continue;
    page.diff_runs.push_back(static_cast<int32_t>(n));
    page.diff_runs.push_back(code);
    last = code;
  }
  page_names names{numbering, page.names, {}};
  for (std::size_t n = 0; n < changes.classes.size(); ++n) {
    if (changes.classes[n] != compare_moved && changes.classes[n] != compare_changed) continue;
    add_row(page, old_side, static_cast<std::size_t>(changes.old_terminal[n]), names);
  }
  // The removed pins' names, by the numbers of their component's and their own name.
  const view_board& board = *old_side.board;
  for (int32_t removed : changes.removed) {
    auto o = static_cast<std::size_t>(removed);
    add_row(page, old_side, o, names);
    // add_row has just appended this row, so its first number sits compare_old_int_count from the
    // end.
    int32_t* row = &page.old_ints[page.old_ints.size() - compare_old_int_count];
    // Only a pin has a component; a via keeps -1 for its component and pin.
    if (board.component[o] >= 0) {
      row[compare_old_component] = names.of(0, old_side.components[static_cast<std::size_t>(board.component[o])]);
      row[compare_old_pin] = names.of(1, old_side.pin_names[static_cast<std::size_t>(board.pin_name[o])]);
    }
    // Net names are numbered in the owners table, like components; a terminal without a net gets
    // -1 from of.
    row[compare_old_net] = names.of(0, old_side.net(o));
  }
}
