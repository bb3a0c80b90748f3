// Two revisions of the example board compared: which terminals pair up, and what became of
// each pair, for each kind of change an engineering change makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "input/file_layer.h"
#include "program/conversion.h"
#include "support/console_sink.h"
#include "support/scratch_files.h"
#include "view/view_board.h"
#include "view/view_compare.h"
#include "view/view_compare_page.h"

namespace {

namespace fs = std::filesystem;

const fs::path example = fs::path(QUORBEL_SOURCE_DIR) / "examples" / "board";

/// A revision of the example board read as quorbel-view reads it, from memory.
struct revision_board {
  file_layer files;
  conversion* run = nullptr;
  view_board view;

  explicit revision_board(const std::string& neutral) {
    file_layer_put(files, "order.rules", file_text(example / "order.rules"));
    file_layer_put(files, "tech.rules", file_text(example / "tech.rules"));
    file_layer_put(files, "board.neutral", neutral);
    console_output([&] {
      run = conversion_create("order.rules", "tech.rules", "board.neutral", "board.html");
      conversion_use_files(*run, files);
      run->neutral.keep = keep_board;
      conversion_resolve_names(*run);
      conversion_read(*run);
      view_board_collect(view, *run);
    });
  }
  ~revision_board() { conversion_release(run); }
};

/// The comparison as quorbel-view makes it, its pairing on that many threads.
view_compare compared(const view_board& old_board, const view_board& new_board, int threads = 1) {
  view_compare_numbering numbering;
  view_compare_revision old_side;
  view_compare_revision new_side;
  view_compare_name(old_side, old_board, numbering);
  view_compare_name(new_side, new_board, numbering);
  view_compare_read(old_side);
  view_compare_read(new_side);
  view_compare result;
  view_compare_boards(result, old_side, new_side, threads);
  return result;
}

/// The text with each pair's first part replaced by its second, each of which must be there.
std::string edited(std::string text, const std::vector<std::pair<std::string, std::string>>& edits) {
  for (const auto& [from, to] : edits) {
    std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace

TEST(ViewCompare, EachKindOfChangeIsToldApart) {
  const std::string old_text = file_text(example / "board.neutral");
  struct change_case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> edits;
    const char* summary;
    uint8_t changes;  ///< the change bits of the changed terminals, together
  };
  const change_case cases[] = {
      {"nothing", {}, "0 added, 0 removed, 0 moved, 0 changed, 21 unchanged", 0},
      {"a pin moved", {{"C_PIN 1 850 1050", "C_PIN 1 860 1050"}}, "0 added, 0 removed, 1 moved, 0 changed, 20 unchanged",
       0},
      {"a pin turned", {{"C_PIN 1 2478.787 1978.787 -1 1 45", "C_PIN 1 2478.787 1978.787 -1 1 90"}},
       "0 added, 0 removed, 1 moved, 0 changed, 20 unchanged", 0},
      {"a pin flipped", {{"C_PIN 2 3100 500 -1 2 0", "C_PIN 2 3100 500 -1 1 0"}},
       "0 added, 0 removed, 1 moved, 0 changed, 20 unchanged", 0},
      {"a pad swapped", {{"C_PIN 1 1500 1970 -1 2 270 SOFF", "C_PIN 1 1500 1970 -1 2 270 S50X20"}},
       "0 added, 0 removed, 0 moved, 1 changed, 20 unchanged",
       compare_changed_pad | compare_changed_shapes | compare_changed_box},
      {"a pad named in other letters", {{"C_PIN 1 1500 1970 -1 2 270 SOFF", "C_PIN 1 1500 1970 -1 2 270 soff"}},
       "0 added, 0 removed, 0 moved, 0 changed, 21 unchanged", 0},
      {"a pad's shape grew", {{"P_SHAPE V24 TOP CIRCLE 24", "P_SHAPE V24 TOP CIRCLE 28"}},
       "0 added, 0 removed, 0 moved, 1 changed, 20 unchanged", compare_changed_shapes},
      {"a via's layers", {{"N_VIA 1600 1300 VSEG 3 4", "N_VIA 1600 1300 VSEG 3 5"}},
       "0 added, 0 removed, 0 moved, 1 changed, 20 unchanged", compare_changed_layers},
      {"a component renamed", {{"COMP R1 ", "COMP R9 "}}, "2 added, 2 removed, 0 moved, 0 changed, 19 unchanged", 0},
      {"a component named in other letters", {{"COMP R1 ", "COMP r1 "}},
       "0 added, 0 removed, 0 moved, 0 changed, 21 unchanged", 0},
      {"a pin renamed", {{"C_PIN 3 1950 1000", "C_PIN 4 1950 1000"}},
       "1 added, 1 removed, 0 moved, 0 changed, 20 unchanged", 0},
      // A second pin of a name the old revision has once has nothing to pair with.
      {"a pin named as another",
       {{"C_PIN 1 1030 2000 -1 2 180 SOFF 1\nC_PIN 2 970 2000", "C_PIN 1 970 2000 -1 2 180 SOFF 1\nC_PIN 1 1030 2000"}},
       "1 added, 1 removed, 1 moved, 0 changed, 19 unchanged", 0},
      {"a via moved within its pad", {{"N_VIA 1200 1300 V24", "N_VIA 1210 1300 V24"}},
       "0 added, 0 removed, 1 moved, 0 changed, 20 unchanged", 0},
      {"a via moved beyond its pad", {{"N_VIA 1200 1300 V24", "N_VIA 1300 1300 V24"}},
       "1 added, 1 removed, 0 moved, 0 changed, 20 unchanged", 0},
      {"a via's net renamed", {{"NET SIG1", "NET SIG2"}}, "1 added, 1 removed, 0 moved, 0 changed, 20 unchanged", 0},
  };
  revision_board old_board(old_text);
  ASSERT_EQ(view_board_size(old_board.view), 21u);
  for (const change_case& c : cases) {
    SCOPED_TRACE(c.what);
    revision_board new_board(edited(old_text, c.edits));
    view_compare result = compared(old_board.view, new_board.view);
    EXPECT_EQ(view_compare_summary(result), c.summary);
    uint8_t changes = 0;
    for (std::size_t n = 0; n < result.classes.size(); ++n) {
      if (result.classes[n] == compare_changed) changes |= result.changes[n];
      // A terminal that pairs says with which old one.
      EXPECT_EQ(result.old_terminal[n] < 0, result.classes[n] == compare_added) << n;
    }
    EXPECT_EQ(changes, c.changes);
    // The old terminals without a pair are each said once, in file order.
    for (std::size_t k = 1; k < result.removed.size(); ++k) EXPECT_LT(result.removed[k - 1], result.removed[k]);
  }
}

TEST(ViewCompare, AMovedViaTakesTheNearestOfItsNet) {
  // Two vias of a net both moved, each a little: each pairs with the one nearest its old place,
  // not with the first one in file order, and a via of another net nearer still is not taken.
  const std::string old_text = file_text(example / "board.neutral");
  std::string new_text = edited(old_text, {{"N_VIA 1400 1300 VSEG 1 3\nN_VIA 1600 1300 VSEG 3 4",
                                            "N_VIA 1608 1300 VSEG 3 4\nN_VIA 1404 1300 VSEG 1 3"},
                                           {"N_VIA 2600 700 vseg 1 1", "N_VIA 1401 1300 vseg 1 1"}});
  revision_board old_board(old_text);
  revision_board new_board(new_text);
  view_compare result = compared(old_board.view, new_board.view);
  // The via of the other net went far and came near: it counts as removed and added.
  EXPECT_EQ(view_compare_summary(result), "1 added, 1 removed, 2 moved, 0 changed, 18 unchanged");
  std::vector<double> old_xy = view_packed_location_values(old_board.view.locations);
  std::vector<double> new_xy = view_packed_location_values(new_board.view.locations);
  for (std::size_t n = 0; n < result.classes.size(); ++n) {
    if (result.classes[n] != compare_moved) continue;
    auto o = static_cast<std::size_t>(result.old_terminal[n]);
    EXPECT_LT(std::abs(new_xy[2 * n] - old_xy[2 * o]), 10.0) << n;
    EXPECT_EQ(new_board.view.net[n] >= 0 ? new_board.view.nets[static_cast<std::size_t>(new_board.view.net[n])] : "",
              old_board.view.nets[static_cast<std::size_t>(old_board.view.net[o])]);
  }
}

TEST(ViewCompare, PinsOfOneNamePairInFileOrder) {
  // R1 has two pins named 1 in both revisions; the new one swaps their places: the first pairs
  // with the first, so both moved.
  const std::string base = edited(file_text(example / "board.neutral"), {{"C_PIN 2 970 2000", "C_PIN 1 970 2000"}});
  revision_board old_board(base);
  revision_board new_board(edited(base, {{"C_PIN 1 1030 2000 -1 2 180 SOFF 1\nC_PIN 1 970 2000",
                                          "C_PIN 1 970 2000 -1 2 180 SOFF 1\nC_PIN 1 1030 2000"}}));
  view_compare result = compared(old_board.view, new_board.view);
  EXPECT_EQ(view_compare_summary(result), "0 added, 0 removed, 2 moved, 0 changed, 19 unchanged");
}

TEST(ViewCompare, EveryCountOfThreadsPairsAsOneDoes) {
  // The pairing is cut into a part per thread at a name's first terminal: wherever the cuts
  // fall among the 21 terminals, names of several terminals (U1's four pins all named 1 below)
  // pair and classify as in one pass.
  const std::string base = edited(file_text(example / "board.neutral"),
                                  {{"C_PIN 2 850 950", "C_PIN 1 850 950"},
                                   {"C_PIN 3 1150 950", "C_PIN 1 1150 950"},
                                   {"C_PIN 4 1150 1050", "C_PIN 1 1150 1050"}});
  struct thread_case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> edits;
    const char* summary;
  };
  const thread_case cases[] = {
      {"nothing", {}, "0 added, 0 removed, 0 moved, 0 changed, 21 unchanged"},
      // The second of U1's pins named 1 went: the third pairs with the second, and so on.
      {"one of a name went", {{"C_PIN 1 850 950 -1 1 0 P60 2\n", ""}},
       "0 added, 1 removed, 2 moved, 0 changed, 18 unchanged"},
      {"one of a name came",
       {{"C_PIN 1 850 1050 -1 1 0 P60 1\n", "C_PIN 1 850 1050 -1 1 0 P60 1\nC_PIN 1 800 1050 -1 1 0 P60 1\n"}},
       "1 added, 0 removed, 3 moved, 0 changed, 18 unchanged"},
      {"pins and vias changed",
       {{"C_PIN 1 1500 1970 -1 2 270 SOFF", "C_PIN 1 1500 1970 -1 2 270 S50X20"},
        {"C_PIN 3 1950 1000", "C_PIN 4 1950 1000"},
        {"N_VIA 1200 1300 V24", "N_VIA 1210 1300 V24"},
        {"N_VIA 1600 1300 VSEG 3 4", "N_VIA 1600 1300 VSEG 3 5"}},
       "1 added, 1 removed, 1 moved, 2 changed, 17 unchanged"},
      {"a via's net renamed", {{"NET SIG1", "NET SIG2"}}, "1 added, 1 removed, 0 moved, 0 changed, 20 unchanged"},
  };
  revision_board old_board(base);
  for (const thread_case& c : cases) {
    SCOPED_TRACE(c.what);
    revision_board new_board(edited(base, c.edits));
    view_compare one = compared(old_board.view, new_board.view, 1);
    EXPECT_EQ(view_compare_summary(one), c.summary);
    for (int threads = 2; threads <= 8; ++threads) {
      SCOPED_TRACE(threads);
      view_compare several = compared(old_board.view, new_board.view, threads);
      EXPECT_EQ(view_compare_summary(several), view_compare_summary(one));
      EXPECT_EQ(several.classes, one.classes);
      EXPECT_EQ(several.changes, one.changes);
      EXPECT_EQ(several.old_terminal, one.old_terminal);
      EXPECT_EQ(several.removed, one.removed);
    }
  }
}

TEST(ViewCompare, ThePageHoldsEachChangeAndTheOldValuesOfWhatMovedChangedOrWent) {
  // J1's pin 2 removed, U1's pin 1 moved, C1's pin 1 given another pad, a via of VCC moved
  // beyond its pad (removed and added).
  const std::string old_text = file_text(example / "board.neutral");
  revision_board old_board(old_text);
  revision_board new_board(edited(old_text, {{"C_PIN 2 3100 500 -1 2 0 B30 2\n", ""},
                                             {"C_PIN 1 850 1050", "C_PIN 1 860 1050"},
                                             {"C_PIN 1 1500 1970 -1 2 270 SOFF", "C_PIN 1 1500 1970 -1 2 270 S50X20"},
                                             {"N_VIA 1800 1300 VSEG 5 6", "N_VIA 1900 1300 VSEG 5 6"}}));
  view_compare_numbering numbering;
  view_compare_revision old_side;
  view_compare_revision new_side;
  view_compare_name(old_side, old_board.view, numbering);
  view_compare_name(new_side, new_board.view, numbering);
  view_compare_read(old_side);
  view_compare_read(new_side);
  view_compare result;
  view_compare_boards(result, old_side, new_side);
  view_compare_page page;
  view_compare_page_make(page, result, old_side, numbering);
  EXPECT_EQ(page.summary, "1 added, 2 removed, 1 moved, 1 changed, 17 unchanged");
  EXPECT_EQ(std::vector<int64_t>({page.added, page.removed, page.moved, page.changed, page.unchanged}),
            std::vector<int64_t>({1, 2, 1, 1, 17}));

  // The runs give back every new terminal's class and change bits, each run a new value.
  std::vector<int32_t> codes(result.classes.size(), -1);
  ASSERT_EQ(page.diff_runs.size() % 2, 0u);
  for (std::size_t r = 0; r < page.diff_runs.size(); r += 2) {
    auto end = r + 2 < page.diff_runs.size() ? static_cast<std::size_t>(page.diff_runs[r + 2]) : codes.size();
    if (r > 0) {
      EXPECT_NE(page.diff_runs[r + 1], page.diff_runs[r - 1]);
    }
    for (auto n = static_cast<std::size_t>(page.diff_runs[r]); n < end; ++n) codes[n] = page.diff_runs[r + 1];
  }
  for (std::size_t n = 0; n < codes.size(); ++n) {
    EXPECT_EQ(codes[n], result.classes[n] | result.changes[n] << 2) << n;
  }

  // A row per moved or changed terminal, in the order of the terminals, then per removed one.
  struct row_case {
    double x, y;
    int32_t rotation, side;
    const char* pad;
    const char* component;  ///< null for none
    const char* pin;
    const char* net;
  };
  const row_case rows[] = {
      {850, 1050, 0, 1, "P60", nullptr, nullptr, nullptr},          // U1.1 moved
      {1500, 1970, 270, 2, "SOFF", nullptr, nullptr, nullptr},      // C1.1's pad
      {3100, 500, 0, 2, "B30", "J1", "2", nullptr},                 // J1.2 went, no net
      {1800, 1300, 0, 1, "VSEG", nullptr, nullptr, "VCC"},          // the via went
  };
  ASSERT_EQ(page.old_xy.size(), 2 * std::size(rows));
  ASSERT_EQ(page.old_boxes.size(), 4 * std::size(rows));
  ASSERT_EQ(page.old_ints.size(), compare_old_int_count * std::size(rows));
  auto name = [&](int32_t k) -> std::string {
    return k < 0 ? "" : static_cast<std::size_t>(k) < page.names.size() ? page.names[static_cast<std::size_t>(k)] : "?";
  };
  for (std::size_t k = 0; k < std::size(rows); ++k) {
    SCOPED_TRACE(k);
    const int32_t* ints = &page.old_ints[k * compare_old_int_count];
    EXPECT_EQ(page.old_xy[2 * k], rows[k].x);
    EXPECT_EQ(page.old_xy[2 * k + 1], rows[k].y);
    EXPECT_EQ(ints[compare_old_rotation], rows[k].rotation);
    EXPECT_EQ(ints[compare_old_side], rows[k].side);
    EXPECT_EQ(name(ints[compare_old_pad]), rows[k].pad);
    EXPECT_EQ(name(ints[compare_old_component]), rows[k].component ? rows[k].component : "");
    EXPECT_EQ(name(ints[compare_old_pin]), rows[k].pin ? rows[k].pin : "");
    EXPECT_EQ(name(ints[compare_old_net]), rows[k].net ? rows[k].net : "");
    ASSERT_GE(ints[compare_old_range], 0);
    ASSERT_LT(static_cast<std::size_t>(ints[compare_old_range]), page.old_ranges.size());
  }
  // The removed rows' boxes are the old terminals' own.
  for (std::size_t k = 0; k < result.removed.size(); ++k) {
    auto o = static_cast<std::size_t>(result.removed[k]);
    auto p = static_cast<std::size_t>(old_board.view.placement[o]);
    for (std::size_t c = 0; c < 4; ++c) {
      EXPECT_EQ(page.old_boxes[(2 + k) * 4 + c], old_board.view.placement_boxes[p * 4 + c]);
    }
    EXPECT_EQ(page.old_ints[(2 + k) * compare_old_int_count + compare_old_range],
              old_board.view.placement_ints[p * placement_int_count + placement_range]);
  }
  // Each name the rows use is in the list once, and no other.
  std::vector<std::string> sorted = page.names;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, std::vector<std::string>({"2", "B30", "J1", "P60", "SOFF", "VCC", "VSEG"}));
}
