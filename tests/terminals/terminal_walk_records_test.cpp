// The terminal walk itself: which pins and vias give a terminal, in which order, which records
// each terminal leads back to, and the placed extent and layer range it carries.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "design_builder.h"
#include "support/console_sink.h"
#include "terminals/terminal_generation.h"
#include "terminals/terminal_walk.h"

namespace {

using namespace design_builder;

/// A small board: two layers, a through pin pad, a surface pin pad, a via pad and a pad of
/// unknown kind; a placed and an unplaced component; two nets with vias.
struct small_board {
  physical_layer_list layers;
  neutral_design* design = nullptr;

  small_board() {
    physical_layer_list_init(layers);
    add_physical_layer(layers, "TOP", 1);
    add_physical_layer(layers, "BOTTOM", 2);
    design = create_neutral_design();
    pad* thru = add_pad(*design, "P60", pad_pin_thru, "TOP", "BOTTOM", "TOP", "BOTTOM");
    add_shape(*design, *thru, shape_circle, 0, 0, 60, 60, "TOP");
    pad* surf = add_pad(*design, "S20", pad_pin_surf, "TOP", "TOP", "BOTTOM", "BOTTOM");
    add_shape(*design, *surf, shape_rectangle, 10, 5, 20, 10, "TOP");
    add_shape(*design, *surf, shape_rectangle, 10, 5, 20, 10, "BOTTOM");
    pad* via = add_pad(*design, "V24", pad_via_seg);
    add_shape(*design, *via, shape_circle, 0, 0, 24, 24, "TOP");
    add_shape(*design, *via, shape_circle, 0, 0, 40, 40, "BOTTOM");
    add_pad(*design, "ODD", pad_unknown);

    comp* u1 = add_comp(*design, "U1", true);
    add_pin(*design, *u1, "1", "P60", 1000, 2000, 1, 0);
    add_pin(*design, *u1, "2", "MISSING", 1100, 2000, 1, 0);
    add_pin(*design, *u1, "3", "s20", 0, 0, 2, 90);  // pads are found whatever the case
    add_pin(*design, *u1, "4", "ODD", 5, 5, 1, 0);
    comp* loose = add_comp(*design, "TP1", false);
    add_pin(*design, *loose, "1", "P60", 0, 0, 1, 0);
    comp* r1 = add_comp(*design, "R1", true);
    add_pin(*design, *r1, "A", "S20", 7, 8, 0, 0);

    net* gnd = add_net(*design, "GND");
    add_via(*design, *gnd, "V24", 300, 400, 2, 2);
    add_via(*design, *gnd, "ODD", 1, 1, 1, 2);
    add_net(*design, "EMPTY");
    net* vcc = add_net(*design, "VCC");
    add_via(*design, *vcc, "V24", -5, -6, 1, 2);
    resolve_pad_layers(*design, layers);
    compute_pad_extents(*design);
  }
  ~small_board() {
    neutral_design_free(design);
    physical_layer_list_free(layers);
  }
};

/// What the test expects of one terminal.
struct expected_terminal {
  const char* owner;  ///< component or net name
  const char* name;   ///< pin name, "" for a via
  const char* pad;
  double x, y;
  double min_x, min_y, max_x, max_y;
  int32_t first_layer, last_layer;
};

std::vector<terminal> walk_all(const neutral_design& design, terminal_walk_part which) {
  terminal_walk walk;
  terminal_walk_start(walk, design, which);
  std::vector<terminal> items;
  terminal item;
  while (terminal_walk_next(walk, design, item)) items.push_back(item);
  return items;
}

}  // namespace

TEST(TerminalWalkRecords, GivesEveryTerminalWithItsRecords) {
  small_board board;
  const expected_terminal expected[] = {
      {"U1", "1", "P60", 1000, 2000, 970, 1970, 1030, 2030, 1, 2},
      // side 2, turned by 90: the pad extent (0, 0)-(20, 10) mirrored, then turned by -90
      {"U1", "3", "S20", 0, 0, 0, 0, 10, 20, 2, 2},
      // a side that is neither 1 nor 2: no extent, no layers
      {"R1", "A", "S20", 7, 8, 7, 8, 7, 8, -1, -1},
      {"GND", "", "V24", 300, 400, 280, 380, 320, 420, 2, 2},
      {"VCC", "", "V24", -5, -6, -25, -26, 15, 14, 1, 2},
  };
  std::vector<terminal> items;
  std::string console = console_output([&] { items = walk_all(*board.design, walk_pins_and_vias); });
  ASSERT_EQ(items.size(), std::size(expected));
  for (std::size_t i = 0; i < items.size(); ++i) {
    const terminal& item = items[i];
    const expected_terminal& want = expected[i];
    SCOPED_TRACE(i);
    bool is_pin = want.name[0] != '\0';
    ASSERT_EQ(item.pin != nullptr, is_pin);
    ASSERT_EQ(item.via == nullptr, is_pin);
    EXPECT_EQ(is_pin ? item.part->name.view() : item.wire->name.view(), want.owner);
    if (is_pin) {
      EXPECT_EQ(item.pin->name.view(), item.name);
    }
    EXPECT_EQ(item.name, want.name);
    EXPECT_EQ(item.entry->name.view(), want.pad);
    EXPECT_EQ(item.location.x, want.x);
    EXPECT_EQ(item.location.y, want.y);
    EXPECT_NEAR(item.min.x, want.min_x, 1e-9);
    EXPECT_NEAR(item.min.y, want.min_y, 1e-9);
    EXPECT_NEAR(item.max.x, want.max_x, 1e-9);
    EXPECT_NEAR(item.max.y, want.max_y, 1e-9);
    EXPECT_EQ(item.first_layer, want.first_layer);
    EXPECT_EQ(item.last_layer, want.last_layer);
  }
  // The pad of unknown kind is named once, though a pin and a via use it.
  const std::string report = "Error: Pad ODD has an unknown category or technology";
  ASSERT_NE(console.find(report), std::string::npos) << console;
  EXPECT_EQ(console.find(report), console.rfind(report)) << console;
}

TEST(TerminalWalkRecords, PinsAndViasCanBeWalkedAlone) {
  small_board board;
  std::vector<terminal> all, pins, vias;
  console_output([&] {
    all = walk_all(*board.design, walk_pins_and_vias);
    pins = walk_all(*board.design, walk_pins);
    vias = walk_all(*board.design, walk_vias);
  });
  ASSERT_EQ(pins.size(), 3u);
  ASSERT_EQ(vias.size(), 2u);
  ASSERT_EQ(all.size(), pins.size() + vias.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    const terminal& part = i < pins.size() ? pins[i] : vias[i - pins.size()];
    EXPECT_EQ(all[i].pin, part.pin) << i;
    EXPECT_EQ(all[i].via, part.via) << i;
  }
}

TEST(TerminalWalkRecords, PinsAreNumberedInTheOrderTakenThoseWithoutATerminalToo) {
  small_board board;
  // Taking the pins alone gives every pin of a placed component, whatever its pad.
  terminal_walk walk;
  terminal_walk_start(walk, *board.design, walk_pins);
  std::vector<std::string> taken;
  terminal_walk::ahead_item pin;
  int64_t number = -1;
  while (terminal_walk_next_pin(walk, pin, number)) {
    EXPECT_EQ(number, static_cast<int64_t>(taken.size()));
    taken.push_back(std::string(pin.part->name.view()) + "-" + std::string(pin.name) + "@" +
                    std::to_string(pin.location.x));
  }
  EXPECT_EQ(taken, (std::vector<std::string>{"U1-1@1000.000000", "U1-2@1100.000000", "U1-3@0.000000",
                                             "U1-4@5.000000", "R1-A@7.000000"}));
  terminal_walk_start(walk, *board.design, walk_vias);
  EXPECT_FALSE(terminal_walk_next_pin(walk, pin, number));
  // The terminals carry the numbers of the pins they come from; a via none.
  std::vector<terminal> items;
  console_output([&] { items = walk_all(*board.design, walk_pins_and_vias); });
  std::vector<int64_t> numbers;
  for (const terminal& item : items) numbers.push_back(item.pin_number);
  EXPECT_EQ(numbers, (std::vector<int64_t>{0, 2, 4, -1, -1}));
}

TEST(TerminalWalkRecords, TerminalPinsAndViasWalkAsTheRecordsTheyComeFrom) {
  // The same board twice: once as components and nets, once as a reading only for the terminals
  // keeps it (the pins of placed components and the vias, in order). Enough of them to fill
  // several chunks, in every turn and on both sides; long names too.
  physical_layer_list layers;
  physical_layer_list_init(layers);
  add_physical_layer(layers, "TOP", 1);
  add_physical_layer(layers, "BOTTOM", 2);
  neutral_design* designs[2] = {create_neutral_design(), create_neutral_design()};
  for (neutral_design* design : designs) {
    pad* surf = add_pad(*design, "S20", pad_pin_surf, "TOP", "TOP", "BOTTOM", "BOTTOM");
    add_shape(*design, *surf, shape_rectangle, 10, 5, 20, 10, "TOP");
    add_shape(*design, *surf, shape_rectangle, -3, 1, 6, 8, "BOTTOM");
    pad* via = add_pad(*design, "via_pad_of_a_long_name", pad_via_bur);
    add_shape(*design, *via, shape_circle, 0, 0, 24, 24, "TOP");
    add_shape(*design, *via, shape_circle, 1, 0, 40, 40, "BOTTOM");
    add_pad(*design, "ODD", pad_unknown);
  }
  neutral_design& whole = *designs[0];
  neutral_design& sources = *designs[1];
  comp* part = nullptr;
  net* wire = nullptr;
  for (int i = 0; i < 1500; ++i) {
    if (i % 100 == 0) part = add_comp(whole, "U" + std::to_string(i), i % 300 != 0);
    if (i % 70 == 0) wire = add_net(whole, "N" + std::to_string(i));
    std::string name = (i % 9 == 0 ? "pin_of_a_long_name_" : "") + std::to_string(i);
    const char* pad_name = i % 11 == 0 ? "ODD" : i % 13 == 0 ? "NONE" : "S20";
    double x = i * 0.25 - 100;
    double y = 50 - i * 1.5;
    int32_t side = 1 + i % 3;
    int32_t rotation = (i * 37) % 720 - 360;
    add_pin(whole, *part, name, pad_name, x, y, side, rotation);
    if (part->placed) add_terminal_pin(sources, name, pad_name, x, y, side, rotation);
    if (i % 3 == 0) {
      const char* via_name = i % 33 == 0 ? "ODD" : "via_pad_of_a_long_name";
      add_via(whole, *wire, via_name, y, x, 1 + i % 2, 2);
      add_terminal_via(sources, via_name, y, x, 1 + i % 2, 2);
    }
  }
  std::vector<terminal> walked[2];
  std::string consoles[2];
  for (int d = 0; d < 2; ++d) {
    resolve_pad_layers(*designs[d], layers);
    compute_pad_extents(*designs[d]);
    consoles[d] = console_output([&] { walked[d] = walk_all(*designs[d], walk_pins_and_vias); });
  }
  EXPECT_EQ(consoles[1], consoles[0]);
  EXPECT_NE(consoles[0].find("Pad ODD"), std::string::npos);
  ASSERT_GT(walked[0].size(), 1000u);
  ASSERT_EQ(walked[1].size(), walked[0].size());
  auto bits = [](const point& p) {
    return std::to_string(std::bit_cast<uint64_t>(p.x)) + "," + std::to_string(std::bit_cast<uint64_t>(p.y));
  };
  for (std::size_t i = 0; i < walked[0].size(); ++i) {
    const terminal& want = walked[0][i];
    const terminal& got = walked[1][i];
    SCOPED_TRACE(i);
    EXPECT_EQ(got.part, nullptr);
    EXPECT_EQ(got.pin, nullptr);
    EXPECT_EQ(got.wire, nullptr);
    EXPECT_EQ(got.via, nullptr);
    EXPECT_EQ(got.entry->name.view(), want.entry->name.view());
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.rotation, want.rotation);
    EXPECT_EQ(got.side, want.side);
    EXPECT_EQ(bits(got.location), bits(want.location));
    EXPECT_EQ(bits(got.extent_min) + " " + bits(got.extent_max), bits(want.extent_min) + " " + bits(want.extent_max));
    EXPECT_EQ(bits(got.min) + " " + bits(got.max), bits(want.min) + " " + bits(want.max));
    EXPECT_EQ(got.first_layer, want.first_layer);
    EXPECT_EQ(got.last_layer, want.last_layer);
    EXPECT_EQ(got.pin_number, want.pin_number);
  }
  for (neutral_design* design : designs) neutral_design_free(design);
  physical_layer_list_free(layers);
}

TEST(TerminalWalkRecords, EmptyDesignGivesNothing) {
  neutral_design* design = create_neutral_design();
  EXPECT_TRUE(walk_all(*design, walk_pins_and_vias).empty());
  neutral_design_free(design);
}

TEST(TerminalWalkRecords, ABoardWalkedInStretchesGivesWhatOneWalkGives) {
  // A design as the board page reads it: components that count their terminal pins (some none,
  // some unplaced, runs across chunk ends), nets that hold their vias (some none). Walked a
  // stretch at a time, each on a walk restarted there, it gives every terminal with the same
  // records and pin numbers as one walk, and every pin taken with the same component.
  physical_layer_list layers;
  physical_layer_list_init(layers);
  add_physical_layer(layers, "TOP", 1);
  add_physical_layer(layers, "BOTTOM", 2);
  neutral_design* design = create_neutral_design();
  pad* surf = add_pad(*design, "S20", pad_pin_surf, "TOP", "TOP", "BOTTOM", "BOTTOM");
  add_shape(*design, *surf, shape_rectangle, 10, 5, 20, 10, "TOP");
  pad* via = add_pad(*design, "V24", pad_via_bur);
  add_shape(*design, *via, shape_circle, 0, 0, 24, 24, "TOP");
  add_pad(*design, "ODD", pad_unknown);
  int pin = 0;
  for (int c = 0; c < 700; ++c) {
    comp* part = add_comp(*design, "U" + std::to_string(c), c % 9 != 4);
    int pins = c % 7 == 3 ? 0 : c % 50 == 0 ? 700 : 1 + c % 5;
    if (!part->placed) continue;
    for (int k = 0; k < pins; ++k, ++pin) {
      const char* pad_name = pin % 17 == 0 ? "ODD" : pin % 19 == 0 ? "NONE" : "S20";
      add_terminal_pin(*design, std::to_string(k), pad_name, pin * 0.5, -pin * 0.25, 1 + pin % 2, (pin * 90) % 360);
      ++part->terminal_pin_count;
    }
  }
  for (int n = 0; n < 400; ++n) {
    net* wire = add_net(*design, "N" + std::to_string(n));
    int vias = n % 5 == 2 ? 0 : n % 60 == 0 ? 600 : 1 + n % 4;
    for (int v = 0; v < vias; ++v) add_via(*design, *wire, v % 23 == 0 ? "ODD" : "V24", n, v, 1, 2);
  }
  resolve_pad_layers(*design, layers);
  compute_pad_extents(*design);

  auto same = [](const terminal& got, const terminal& want) {
    return got.entry == want.entry && got.part == want.part && got.wire == want.wire && got.via == want.via &&
           got.name == want.name && got.location.x == want.location.x && got.location.y == want.location.y &&
           got.min.x == want.min.x && got.min.y == want.min.y && got.max.x == want.max.x && got.max.y == want.max.y &&
           got.first_layer == want.first_layer && got.last_layer == want.last_layer &&
           got.pin_number == want.pin_number;
  };
  // A pad of unknown kind is said once a run: each walk below starts as a run would.
  auto unsaid = [&] {
    for (pad* entry = design->pads.head; entry != nullptr; entry = entry->next) entry->unknown_reported = false;
  };
  for (terminal_walk_part which : {walk_pins_and_vias, walk_pins, walk_vias}) {
    SCOPED_TRACE(which);
    std::vector<terminal> whole;
    unsaid();
    std::string whole_console = console_output([&] { whole = walk_all(*design, which); });
    for (int chunks : {1, 2, 5}) {
      SCOPED_TRACE(chunks);
      std::vector<terminal_walk_stretch> stretches = terminal_walk_stretches(*design, which, chunks);
      EXPECT_GT(stretches.size(), 2u);
      std::vector<terminal> pieced;
      unsaid();
      std::string pieced_console = console_output([&] {
        terminal_walk walk;
        terminal_walk_start(walk, *design, which);
        terminal item;
        for (const terminal_walk_stretch& stretch : stretches) {
          terminal_walk_restart(walk, stretch);
          while (terminal_walk_next(walk, *design, item)) pieced.push_back(item);
        }
      });
      EXPECT_NE(whole_console, "");
      EXPECT_EQ(pieced_console, whole_console);
      ASSERT_EQ(pieced.size(), whole.size());
      for (std::size_t i = 0; i < whole.size(); ++i) EXPECT_TRUE(same(pieced[i], whole[i])) << "terminal " << i;
    }
  }
  // Every pin taken, stretch by stretch, with its component and number.
  std::vector<std::pair<const comp*, int64_t>> whole_pins;
  terminal_walk walk;
  terminal_walk_start(walk, *design, walk_pins);
  terminal_walk::ahead_item taken;
  int64_t number = 0;
  while (terminal_walk_next_pin(walk, taken, number)) whole_pins.emplace_back(taken.part, number);
  ASSERT_EQ(whole_pins.size(), static_cast<std::size_t>(pin));
  std::vector<std::pair<const comp*, int64_t>> pieced_pins;
  for (const terminal_walk_stretch& stretch : terminal_walk_stretches(*design, walk_pins, 1)) {
    terminal_walk_restart(walk, stretch);
    while (terminal_walk_next_pin(walk, taken, number)) pieced_pins.emplace_back(taken.part, number);
  }
  EXPECT_EQ(pieced_pins, whole_pins);
  neutral_design_free(design);
  physical_layer_list_free(layers);
}

TEST(TerminalWalkRecords, ADesignWhoseComponentsHoldPinsIsNotCut) {
  small_board board;
  EXPECT_TRUE(terminal_walk_stretches(*board.design, walk_pins_and_vias, 1).empty());
}
