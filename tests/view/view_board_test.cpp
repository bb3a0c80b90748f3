// The board as the page gets it: the packed terminals against the terminal walk, the tables of
// names, placements, shapes and ranges, and the counts of what was read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "../terminals/design_builder.h"
#include "input/file_layer.h"
#include "support/console_sink.h"
#include "support/scratch_files.h"
#include "view/view_page.h"
#include "program/conversion.h"
#include "rules/layer_cross_reference.h"
#include "terminals/terminal_generation.h"
#include "terminals/terminal_walk.h"
#include "view/view_board.h"

namespace {

using namespace design_builder;

/// A four-layer board with the artwork layers of its copper, a pad of each kind and a handful
/// of components and vias.
struct test_board {
  conversion& input = *conversion_create("", "", "", "");

  test_board() {
    const char* names[] = {"TOP", "IN1", "IN2", "BOTTOM", "SILK"};
    for (int32_t i = 0; i < 5; ++i) add_physical_layer(input.physical_layers, names[i], i + 1);
    for (int32_t i = 0; i < 4; ++i) {
      add_artwork_layer(input.artwork_layers, i + 1, {std::string("SIGNAL_") + names[i]}, i + 1);
    }
    add_artwork_layer(input.artwork_layers, 5, {"SILKSCREEN"}, 5);  // neither signal nor power
    neutral_design& d = *input.design;
    pad* thru = add_pad(d, "P60", pad_pin_thru, "TOP", "BOTTOM", "TOP", "BOTTOM");
    thru->pad_value = 35;  // its drill
    add_shape(*input.design, *thru, shape_circle, 0, 0, 60, 60, "TOP");
    add_shape(*input.design, *thru, shape_circle, 0, 0, 80, 80, "IN1");
    add_shape(*input.design, *thru, shape_circle, 0, 0, 60, 60, "BOTTOM");
    add_shape(*input.design, *thru, shape_circle, 0, 0, 200, 200, "SILK");  // outside the pad's range
    pad* surf = add_pad(d, "S20", pad_pin_surf, "TOP", "TOP", "BOTTOM", "BOTTOM");
    add_shape(*input.design, *surf, shape_rectangle, 10, 5, 20, 10, "TOP");
    add_shape(*input.design, *surf, shape_rectangle, 10, 5, 20, 10, "BOTTOM");
    pad* via = add_pad(d, "V24", pad_via_bur);
    add_shape(*input.design, *via, shape_circle, 0, 0, 24, 24, "IN1");
    add_shape(*input.design, *via, shape_circle, 0, 0, 30, 30, "IN2");

    comp* u1 = add_comp(d, "U1", true);
    add_pin(*input.design, *u1, "1", "P60", 1000, 2000, 1, 0);
    add_pin(*input.design, *u1, "2", "P60", 1100, 2000, 1, 0);
    add_pin(*input.design, *u1, "3", "S20", 1200, 2000, 1, 90);
    add_pin(*input.design, *u1, "4", "S20", 1300, 2000, 1, 0);
    add_comp(d, "TP1", false);
    comp* r1 = add_comp(d, "R1", true);
    add_pin(*input.design, *r1, "1", "S20", -50, -60, 2, 90);
    add_pin(*input.design, *r1, "2", "NONE", -40, -60, 2, 90);  // no such pad: no terminal

    net* gnd = add_net(d, "GND");
    add_net_pin(*input.design, *gnd, "U1-2", 1100, 2000);
    add_via(*input.design, *gnd, "V24", 300, 400, 2, 3);
    add_via(*input.design, *gnd, "V24", 310, 400, 2, 3);
    net* sig = add_net(d, "SIG");
    add_net_pin(*input.design, *sig, "R1-1", -50, -60);
    add_via(*input.design, *sig, "V24", 320, 400, 2, 2);
    assign_physical_layers(input.artwork_layers.head, input.physical_layers.head);
    resolve_pad_layers(d, input.physical_layers);
    compute_pad_extents(d);
  }
  ~test_board() { conversion_release(&input); }
};

}  // namespace

TEST(ViewBoard, TerminalsArePackedInTheOrderOfTheWalk) {
  test_board board;
  view_board view;
  view_board_collect(view, board.input);

  std::vector<terminal> walked;
  terminal_walk walk;
  terminal_walk_start(walk, *board.input.design);
  terminal item;
  while (terminal_walk_next(walk, *board.input.design, item)) walked.push_back(item);

  ASSERT_EQ(view_board_size(view), walked.size());
  ASSERT_EQ(walked.size(), 8u);
  std::vector<double> xy = view_packed_location_values(view.locations);
  ASSERT_EQ(xy.size(), 2 * walked.size());
  for (std::size_t i = 0; i < walked.size(); ++i) {
    SCOPED_TRACE(i);
    const terminal& t = walked[i];
    EXPECT_EQ(xy[2 * i], t.location.x);
    EXPECT_EQ(xy[2 * i + 1], t.location.y);
    int32_t p = view.placement[i];
    ASSERT_GE(p, 0);
    const int32_t* ints = &view.placement_ints[static_cast<std::size_t>(p) * placement_int_count];
    EXPECT_EQ(view.pads[static_cast<std::size_t>(ints[placement_pad])], t.entry->name.view());
    EXPECT_EQ(ints[placement_rotation], t.rotation);
    EXPECT_EQ(ints[placement_side], t.side);
    // The covered box around the location is the placed extent of the file.
    const float* box = &view.placement_boxes[static_cast<std::size_t>(p) * 4];
    EXPECT_FLOAT_EQ(box[0], static_cast<float>(t.min.x - t.location.x));
    EXPECT_FLOAT_EQ(box[1], static_cast<float>(t.min.y - t.location.y));
    EXPECT_FLOAT_EQ(box[2], static_cast<float>(t.max.x - t.location.x));
    EXPECT_FLOAT_EQ(box[3], static_cast<float>(t.max.y - t.location.y));
    if (t.pin != nullptr) {
      EXPECT_EQ(view.components[static_cast<std::size_t>(view.component[i])], t.part->name.view());
      EXPECT_EQ(view.pin_names[static_cast<std::size_t>(view.pin_name[i])], t.name);
    } else {
      EXPECT_EQ(view.component[i], -1);
      EXPECT_EQ(view.pin_name[i], -1);
      EXPECT_EQ(view.nets[static_cast<std::size_t>(view.net[i])], t.wire->name.view());
    }
  }
  // Pin 1 of U1 has no N_PIN line; pin 2 is on GND; R1's pin 1 on SIG.
  EXPECT_EQ(view.net[0], -1);
  EXPECT_EQ(view.nets[static_cast<std::size_t>(view.net[1])], "GND");
  EXPECT_EQ(view.nets[static_cast<std::size_t>(view.net[4])], "SIG");
  // Alike pins share a placement; names are kept once.
  EXPECT_EQ(view.placement[0], view.placement[1]);
  EXPECT_NE(view.placement[2], view.placement[3]);
  EXPECT_EQ(view.placement[5], view.placement[6]);
  EXPECT_NE(view.placement[6], view.placement[7]);
  EXPECT_EQ(view.components, (view_array<std::string_view>{"U1", "R1"}));
  EXPECT_EQ(view.pin_names, (view_array<std::string_view>{"1", "2", "3", "4"}));
}

TEST(ViewBoard, AnNPinLineNamedByAPinIsThatPinsThoughItGivesNoTerminal) {
  // R2's pin 1 has no pad, so no terminal; its pin 2 stands at the same place and no line names
  // it. A line named for pin 1 is pin 1's and gives pin 2 nothing; a line at that place named
  // for no pin of R2 gives pin 2 its net by place.
  struct line_case {
    const char* line_name;
    bool pin_2_on_n3;
  };
  for (const line_case& c : {line_case{"R2-1", false}, line_case{"R2-9", true}}) {
    SCOPED_TRACE(c.line_name);
    test_board board;
    neutral_design& d = *board.input.design;
    comp* r2 = add_comp(d, "R2", true);
    add_pin(d, *r2, "1", "NONE", 500, 500, 1, 0);
    add_pin(d, *r2, "2", "S20", 500, 500, 1, 0);
    add_net_pin(d, *add_net(d, "N3"), c.line_name, 500, 500);
    view_board view;
    view_board_collect(view, board.input);
    // U1's four pins, R1's pin 1, R2's pin 2, then the vias.
    ASSERT_EQ(view_board_size(view), 9u);
    ASSERT_EQ(view.component[5], 2);
    EXPECT_EQ(view.pin_names[static_cast<std::size_t>(view.pin_name[5])], "2");
    EXPECT_EQ(view.net[5], c.pin_2_on_n3 ? 2 : -1);
    EXPECT_EQ(view.counts.pins_with_net, c.pin_2_on_n3 ? 3 : 2);
    EXPECT_EQ(view.nets[static_cast<std::size_t>(view.net[1])], "GND");
    EXPECT_EQ(view.nets[static_cast<std::size_t>(view.net[4])], "SIG");
    // The N_PIN lines are given back once the pins know their nets.
    EXPECT_EQ(d.board_net_pins.count, 0u);
    EXPECT_EQ(d.board_net_pins.head, nullptr);
  }
}

TEST(ViewBoard, PlacementsCarryTheShapesOfTheirRange) {
  test_board board;
  view_board view;
  view_board_collect(view, board.input);
  auto placement_of = [&](std::size_t terminal) {
    return &view.placement_ints[static_cast<std::size_t>(view.placement[terminal]) * placement_int_count];
  };
  struct {
    std::size_t terminal;
    std::multiset<int32_t> layers;  ///< layers of the pad's shapes it takes
    view_range_kind kind;
    int32_t first, last;  ///< as the file writes them
  } const cases[] = {
      {0, {1, 2, 4}, range_through, -1, -1},  // the silkscreen circle lies outside its range
      {2, {1}, range_top, 1, 1},
      {4, {4}, range_bottom, 4, 4},  // the far side takes the side-2 layers
      {5, {2, 3}, range_buried, 2, 3},
      {7, {2}, range_buried, 2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.terminal);
    const int32_t* ints = placement_of(c.terminal);
    std::multiset<int32_t> layers;
    for (int32_t k = 0; k < ints[placement_shape_count]; ++k) {
      layers.insert(view.shape_ints[static_cast<std::size_t>(ints[placement_first_shape] + k) * shape_int_count + 1]);
    }
    EXPECT_EQ(layers, c.layers);
    const view_range& range = view.ranges[static_cast<std::size_t>(ints[placement_range])];
    EXPECT_EQ(range.kind, c.kind);
    EXPECT_EQ(range.first, c.first);
    EXPECT_EQ(range.last, c.last);
  }
  // Shapes stay in the pad's own frame; placements of one pad on one range share them.
  EXPECT_EQ(placement_of(2)[placement_first_shape], placement_of(3)[placement_first_shape]);
  EXPECT_EQ(placement_of(2)[placement_rotation], 90);
  EXPECT_EQ(placement_of(3)[placement_rotation], 0);
  EXPECT_NE(placement_of(2)[placement_first_shape], placement_of(4)[placement_first_shape]);
  const float* shape =
      &view.shape_reals[static_cast<std::size_t>(placement_of(4)[placement_first_shape]) * shape_real_count];
  EXPECT_EQ(shape[0], 10);
  EXPECT_EQ(shape[1], 5);
  EXPECT_EQ(shape[2], 20);
  EXPECT_EQ(shape[3], 10);
  EXPECT_EQ(view.shape_reals.size(), 8u * shape_real_count);  // 3 + 1 + 1 + 2 + 1 shapes
}

TEST(ViewBoard, LayersStackBoundsAndCounts) {
  test_board board;
  view_board view;
  view_board_collect(view, board.input);
  ASSERT_EQ(view.physical_layers.size(), 5u);
  EXPECT_EQ(view.physical_layers[4].name, "SILK");
  // Only the signal and power artwork layers, as the artwork terminal file lists them.
  ASSERT_EQ(view.artwork_layers.size(), 4u);
  EXPECT_EQ(view.artwork_layers[1].number, 2);
  EXPECT_EQ(view.artwork_layers[1].physical, 2);
  EXPECT_EQ(view.artwork_layers[1].names, "SIGNAL_IN1");
  EXPECT_EQ(view.stack_top, 1);
  EXPECT_EQ(view.stack_bottom, 4);
  // From the far-side pin at (-50, -60) to pin 4 of U1, its pad reaching from x 1300 to 1320,
  // and the largest pad, 80 across at y 2000.
  EXPECT_DOUBLE_EQ(view.bounds.min.x, -50);
  EXPECT_DOUBLE_EQ(view.bounds.max.x, 1320);
  EXPECT_DOUBLE_EQ(view.bounds.max.y, 2040);
  EXPECT_DOUBLE_EQ(view.bounds.min.y, -60);
  EXPECT_EQ(view.counts.components, 3);
  EXPECT_EQ(view.counts.unplaced_components, 1);
  EXPECT_EQ(view.counts.pins, 6);
  EXPECT_EQ(view.counts.pin_terminals, 5);
  EXPECT_EQ(view.counts.vias, 3);
  EXPECT_EQ(view.counts.via_terminals, 3);
  EXPECT_EQ(view.counts.pins_with_net, 2);
  // Each pad's drill beside its type, 0 where the PAD line gives none.
  EXPECT_EQ(view.pad_drills, (std::vector<double>{35, 0, 0}));
  EXPECT_EQ(view.pad_types.size(), view.pad_drills.size());
}

TEST(ViewBoard, EmptyBoardGivesEmptyTables) {
  conversion& input = *conversion_create("", "", "", "");
  view_board view;
  view_board_collect(view, input);
  EXPECT_EQ(view_board_size(view), 0u);
  EXPECT_TRUE(view.ranges.empty());
  EXPECT_EQ(view.stack_top, -1);
  EXPECT_EQ(view.bounds.min.x, 0);
  EXPECT_EQ(view.bounds.max.y, 0);
  conversion_release(&input);
}

TEST(ViewBoard, BoundsHoldTheFirstTerminalsBoxAndLocation) {
  conversion& input = *conversion_create("", "", "", "");
  add_physical_layer(input.physical_layers, "TOP", 1);
  pad* surf = add_pad(*input.design, "OFF", pad_pin_surf, "TOP", "TOP", "TOP", "TOP");
  add_shape(*input.design, *surf, shape_rectangle, 30, 5, 20, 10, "TOP");  // lies right of its origin
  comp* part = add_comp(*input.design, "R1", true);
  add_pin(*input.design, *part, "1", "OFF", 100, 200, 1, 0);
  resolve_pad_layers(*input.design, input.physical_layers);
  compute_pad_extents(*input.design);
  view_board view;
  view_board_collect(view, input);
  ASSERT_EQ(view_board_size(view), 1u);
  EXPECT_DOUBLE_EQ(view.bounds.min.x, 100);  // the location, left of the pad
  EXPECT_DOUBLE_EQ(view.bounds.min.y, 200);
  EXPECT_DOUBLE_EQ(view.bounds.max.x, 140);
  EXPECT_DOUBLE_EQ(view.bounds.max.y, 210);
  conversion_release(&input);
}

// Terminals are added a few hundred at a time, each lot numbering its placements and pin names
// among itself first: lots of hundreds of distinct ones met again within the lot, and NaN
// coordinates at and after the first terminal of a lot, come out as when every terminal is
// added by itself.
TEST(ViewBoard, ManyDistinctPlacementsAndNamesAndNaNBoundsAddUpAsOneByOne) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (std::size_t nan_at : {std::size_t{0}, std::size_t{256}, std::size_t{700}}) {
    conversion& input = *conversion_create("", "", "", "");
    add_physical_layer(input.physical_layers, "TOP", 1);
    pad* surf = add_pad(*input.design, "S", pad_pin_surf, "TOP", "TOP", "TOP", "TOP");
    add_shape(*input.design, *surf, shape_rectangle, 0, 0, 2, 2, "TOP");
    comp* part = add_comp(*input.design, "U1", true);
    // Lots of 256 pins: in each, 200 new names and turns, then 56 of those again.
    const std::size_t pins = 4 * 256;
    auto number_of = [](std::size_t i) {
      std::size_t lot = i / 256, place = i % 256;
      return static_cast<int32_t>(lot * 200 + (place < 200 ? place : (place - 200) * 3));
    };
    for (std::size_t i = 0; i < pins; ++i) {
      point location{static_cast<double>(i) - 300, 1000 - static_cast<double>(i % 37)};
      if (i == nan_at) location.x = nan;
      if (i == nan_at + 1) location.y = nan;
      add_pin(*input.design, *part, "P" + std::to_string(number_of(i)), "S", location.x, location.y, 1, number_of(i));
    }
    resolve_pad_layers(*input.design, input.physical_layers);
    compute_pad_extents(*input.design);
    view_board view;
    view_board_collect(view, input);
    ASSERT_EQ(view_board_size(view), pins);
    ASSERT_EQ(view.pin_names.size(), 800u);
    ASSERT_EQ(view.placement_ints.size(), 800u * placement_int_count);
    for (std::size_t i = 0; i < pins; ++i) {
      // Names and turns come new in rising order: each is numbered as itself.
      int32_t k = number_of(i);
      ASSERT_EQ(view.pin_name[i], k) << i;
      ASSERT_EQ(view.placement[i], k) << i;
      EXPECT_EQ(view.pin_names[static_cast<std::size_t>(k)], "P" + std::to_string(k));
      EXPECT_EQ(view.placement_ints[static_cast<std::size_t>(k) * placement_int_count + 2], k);  // the turn
    }
    // The bounds as std::min and std::max grow them one terminal after another.
    terminal_walk walk;
    terminal_walk_start(walk, *input.design);
    terminal item;
    extent expected;
    for (std::size_t i = 0; terminal_walk_next(walk, *input.design, item); ++i) {
      point low{std::min(item.min.x, item.location.x), std::min(item.min.y, item.location.y)};
      point high{std::max(item.max.x, item.location.x), std::max(item.max.y, item.location.y)};
      if (i == 0) expected = {low, high};
      expected.min = {std::min(expected.min.x, low.x), std::min(expected.min.y, low.y)};
      expected.max = {std::max(expected.max.x, high.x), std::max(expected.max.y, high.y)};
    }
    auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
    EXPECT_TRUE(same(view.bounds.min.x, expected.min.x)) << nan_at << ": " << view.bounds.min.x;
    EXPECT_TRUE(same(view.bounds.min.y, expected.min.y)) << nan_at << ": " << view.bounds.min.y;
    EXPECT_TRUE(same(view.bounds.max.x, expected.max.x)) << nan_at << ": " << view.bounds.max.x;
    EXPECT_TRUE(same(view.bounds.max.y, expected.max.y)) << nan_at << ": " << view.bounds.max.y;
    // A NaN after the first terminal is passed over: the bounds are those of the numbers.
    if (nan_at != 0) {
      EXPECT_LT(view.bounds.min.x, -299);
      EXPECT_GT(view.bounds.max.y, 1000);
      EXPECT_FALSE(std::isnan(view.bounds.min.y) || std::isnan(view.bounds.max.x));
    } else {
      EXPECT_TRUE(std::isnan(view.bounds.min.x));
    }
    conversion_release(&input);
  }
}

namespace {

namespace fs = std::filesystem;

/// A board as a neutral file, large enough for a walk of many stretches: components placed and
/// not, with pins whose pads are known, missing and of no kind; N_PIN lines that name pins, or
/// are at their places under other names; nets of no via and one of thousands.
std::string stretched_board_text() {
  std::string text = file_text(fs::path(QUORBEL_SOURCE_DIR) / "examples" / "board" / "board.neutral");
  text = text.substr(0, text.find("GEOM"));
  text += "PAD PIN ODD WEIRD none TOP TOP BOTTOM BOTTOM\nP_SHAPE ODD TOP CIRCLE 10\n";
  const char* pads[] = {"P60", "S50X20", "SOFF", "B30", "MISSING", "ODD"};
  std::string nets;
  for (int c = 0; c < 400; ++c) {
    std::string name = "U" + std::to_string(c);
    bool placed = c % 13 != 5;
    text += "COMP " + name + " DIP4 X IC" + (placed ? " 1000 1000 " + std::to_string(c % 4 * 90) + " 0" : "") + "\n";
    for (int p = 1; p <= c % 9; ++p) {
      std::string x = std::to_string(c * 10 + p);
      std::string y = std::to_string(c * 3 - p);
      text += "C_PIN " + std::to_string(p) + " " + x + " " + y + " -1 " + std::to_string(1 + p % 2) + " 0 " +
              pads[(c + p) % 6] + " " + std::to_string(p) + "\n";
      // Most pins are named by their N_PIN line; some only stand at its place.
      std::string line_name = (c + p) % 7 == 0 ? name + "-X" + std::to_string(p) : name + "-" + std::to_string(p);
      if ((c + p) % 11 != 0) nets += "N_PIN " + line_name + " " + x + " " + y + " " + name + " " + std::to_string(p) + "\n";
    }
  }
  for (int n = 0; n < 300; ++n) {
    text += "NET N" + std::to_string(n) + "\n";
    if (n < 100) {
      std::size_t begin = nets.size() * static_cast<std::size_t>(n) / 100;
      std::size_t end = nets.size() * static_cast<std::size_t>(n + 1) / 100;
      begin = begin == 0 ? 0 : nets.find("N_PIN", begin);
      end = n == 99 ? nets.size() : nets.find("N_PIN", end);
      text += nets.substr(begin, end - begin);
    }
    int vias = n == 150 ? 3000 : n % 4 == 1 ? 0 : n % 5;
    for (int v = 0; v < vias; ++v) {
      text += "N_VIA " + std::to_string(n * 7 + v) + " " + std::to_string(v) + (v % 9 == 4 ? " ODD" : " V24") + " 1 6\n";
    }
  }
  return text;
}

/// The page of a board read and collected as quorbel-view does, what was said meanwhile, and
/// the board's counts.
struct threaded_page {
  std::string page;
  std::string console;
  view_counts counts;
};

threaded_page page_on_threads(const std::string& neutral, int threads) {
  file_layer files;
  file_layer_put(files, "order.rules", file_text(fs::path(QUORBEL_SOURCE_DIR) / "examples" / "board" / "order.rules"));
  file_layer_put(files, "tech.rules", file_text(fs::path(QUORBEL_SOURCE_DIR) / "examples" / "board" / "tech.rules"));
  file_layer_put(files, "board.neutral", neutral);
  conversion* run = nullptr;
  view_board view;
  std::string console = console_output([&] {
    run = conversion_create("order.rules", "tech.rules", "board.neutral", "board.html");
    conversion_use_files(*run, files);
    run->neutral.keep = keep_board;
    run->threads = threads;
    // On more threads than one the file is read in stretches too: begun at nets amid the N_PIN
    // lines (a stretch then ends with some and the next begins with others), and at a line
    // amid the components.
    if (threads > 1) {
      run->neutral.stretch_offsets.push_back(neutral.find("\nCOMP U" + std::to_string(100 * threads)) + 3);
      for (int n = 7; n < 100; n += 9 * threads) {
        // Near the end of the line before: a stretch begins after a line it has seen end.
        run->neutral.stretch_offsets.push_back(neutral.find("\nNET N" + std::to_string(n) + "\n") - 8);
      }
    }
    conversion_resolve_names(*run);
    conversion_read(*run);
    view_board_collect(view, *run);
  });
  char* bytes = nullptr;
  std::size_t size = 0;
  std::FILE* stream = open_memstream(&bytes, &size);
  EXPECT_TRUE(view_page_write(stream, view, {"board", "test"}));
  std::fclose(stream);
  threaded_page made{std::string(bytes, size), console, view.counts};
  std::free(bytes);
  conversion_release(run);
  return made;
}

}  // namespace

TEST(ViewBoard, ThreadsChangeNeitherThePageNorTheConsole) {
  const std::string neutral = stretched_board_text();
  threaded_page one = page_on_threads(neutral, 1);
  // The board is what the test means it to be: thousands of pin and via terminals, most pins
  // with a net, a pad of no kind said once.
  EXPECT_GT(one.counts.pin_terminals, 800);
  EXPECT_GT(one.counts.via_terminals, 3000);
  EXPECT_GT(one.counts.pins_with_net, one.counts.pin_terminals / 2);
  EXPECT_LT(one.counts.pins_with_net, one.counts.pin_terminals);
  EXPECT_NE(one.console.find("Pad ODD"), std::string::npos);
  for (int threads = 2; threads <= 4; ++threads) {
    threaded_page many = page_on_threads(neutral, threads);
    EXPECT_TRUE(many.page == one.page) << threads << " threads";
    EXPECT_EQ(many.console, one.console) << threads << " threads";
  }
}
