// Finding a component pin's net through the N_PIN lines of the design.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../terminals/design_builder.h"
#include "view/view_nets.h"

namespace {

using namespace design_builder;

struct net_board {
  neutral_design* design = create_neutral_design();
  net_board() {
    net* gnd = add_net(*design, "GND");
    add_net_pin(*design, *gnd, "U1-2", 850, 950);
    add_net_pin(*design, *gnd, "C1-2", 1500, 2030);
    add_net(*design, "EMPTY");
    net* vcc = add_net(*design, "VCC");
    add_net_pin(*design, *vcc, "U1-4", 1150, 1050);
    add_net_pin(*design, *vcc, "U5-GATE_1", 10, 20);  // the pin "GATE 1", its blank written as _
    add_net_pin(*design, *vcc, "R1-1", 0, 0);
    net* again = add_net(*design, "LATER");
    add_net_pin(*design, *again, "u1-2", 5, 5);    // a second line of a name: the first one wins
    add_net_pin(*design, *again, "X9-1", 10, 20);  // another component at the same place
    add_net_pin(*design, *again, "R1-9", 0, 0);    // a later line of R1 at its place: the first wins
    add_net_pin(*design, *again, "D1-K", 7, -0.0);
    add_net_pin(*design, *again, "J-2-1", 30, 30);  // a component whose name holds a '-'
  }
  ~net_board() { neutral_design_free(design); }
};

}  // namespace

TEST(ViewNets, PinsAreFoundByNameThenByPlace) {
  net_board board;
  view_net_index index;
  view_net_lookup lookup;
  view_net_index_build(index, *board.design);
  struct {
    const char* component;
    const char* pin;
    point location;
    int32_t by_name;  ///< what the lookup by name gives
    int32_t net;      ///< the net found in the end
  } const cases[] = {
      {"U1", "2", {850, 950}, 0, 0},
      {"u1", "2", {0, 0}, 0, 0},  // names ignore case; the place plays no part then
      {"C1", "2", {1500, 2030}, 0, 0},
      {"U1", "4", {1150, 1050}, 2, 2},
      {"U5", "GATE 1", {10, 20}, -1, 2},   // not by name: by place, the line of its component
      {"X9", "one", {10, 20}, -1, 3},      // the other component's line at that place
      {"U6", "GATE 1", {10, 20}, -1, -1},  // a line at the place, but of other components
      {"U5", "GATE 1", {10, 21}, -1, -1},  // no line at the place
      {"R1", "2", {0, 0}, -1, 2},          // "R1-1" stands at its place, of its component
      {"R1", "2", {0, 1}, -1, -1},
      {"R1", "2", {0, -0.0}, -1, 2},  // -0.0 is the place of 0
      {"R1", "2", {-0.0, -0.0}, -1, 2},
      {"D1", "A", {7, 0}, -1, 3},  // and 0 the place of -0.0
      {"D1", "A", {7, -0.0}, -1, 3},
      {"J-2", "x", {30, 30}, -1, 3},  // the name's parts up to any '-' name a component
      {"j", "x", {30, 30}, -1, 3},
      {"J-2-1", "x", {30, 30}, -1, -1},  // the whole name is no component's name and a pin's
      {"J-", "x", {30, 30}, -1, -1},
      {"J-2-", "x", {30, 30}, -1, -1},
  };
  std::vector<view_net_query> queries;
  for (const auto& c : cases) queries.push_back({c.component, c.pin, c.location});
  std::vector<int32_t> nets(queries.size());
  view_net_index_find_block(index, lookup, queries.data(), queries.size(), nets.data());
  view_net_index_build_places(index);
  for (std::size_t i = 0; i < queries.size(); ++i) {
    SCOPED_TRACE(std::string(cases[i].component) + "-" + cases[i].pin);
    EXPECT_EQ(nets[i], cases[i].by_name);
    if (nets[i] < 0) nets[i] = view_net_index_find_place(index, lookup, queries[i]);
    EXPECT_EQ(nets[i], cases[i].net);
  }
}

// "U" with pin "1-2" makes "U-1-2", which is no line's name, though "U1-2" is.
TEST(ViewNets, ANameIsMatchedWholeNotByItsParts) {
  net_board board;
  view_net_index index;
  view_net_lookup lookup;
  view_net_index_build(index, *board.design);
  view_net_query query{"U", "1-2", {1, 1}};
  int32_t net = 0;
  view_net_index_find_block(index, lookup, &query, 1, &net);
  EXPECT_EQ(net, -1);
  view_net_index_build_places(index);
  EXPECT_EQ(view_net_index_find_place(index, lookup, query), -1);
}

TEST(ViewNets, LinesTakenByNameAreNotFoundByPlace) {
  net_board board;
  view_net_index index;
  view_net_lookup lookup;
  view_net_index_build(index, *board.design);
  view_net_query taken{"U1", "2", {850, 950}};
  int32_t net = -1;
  view_net_index_find_block(index, lookup, &taken, 1, &net);
  ASSERT_EQ(net, 0);
  // Another pin of U1 at the same place is not given the line that pin 2 took.
  view_net_query other{"U1", "7", {850, 950}};
  view_net_index_build_places(index);
  EXPECT_EQ(view_net_index_find_place(index, lookup, other), -1);
}

TEST(ViewNets, ADesignWithoutNetsFindsNothing) {
  neutral_design* design = create_neutral_design();
  view_net_index index;
  view_net_lookup lookup;
  view_net_index_build(index, *design);
  view_net_query query{"U1", "1", {0, 0}};
  int32_t net = 0;
  view_net_index_find_block(index, lookup, &query, 1, &net);
  EXPECT_EQ(net, -1);
  view_net_index_build_places(index);
  EXPECT_EQ(view_net_index_find_place(index, lookup, query), -1);
  neutral_design_free(design);
}

namespace {

/// A board of one shape at a size: its design, the pins to look up, and the net each must get.
struct shaped_board {
  neutral_design* design = create_neutral_design();
  std::vector<std::string> components;
  std::vector<std::string> pins;
  std::vector<point> places;
  std::vector<int32_t> nets;
  ~shaped_board() { neutral_design_free(design); }
  void expect(std::string component, std::string pin, point place, int32_t wire) {
    components.push_back(std::move(component));
    pins.push_back(std::move(pin));
    places.push_back(place);
    nets.push_back(wire);
  }
};

enum board_shape { many_nets, one_long_net, one_place_many_parts, one_place_one_part, long_names };

void make_board(shaped_board& board, board_shape shape, int size) {
  neutral_design& design = *board.design;
  net* wire = add_net(design, "N0");
  for (int k = 0; k < size; ++k) {
    std::string part = "C" + std::to_string(k);
    switch (shape) {
      case many_nets:
        wire = add_net(design, "N" + std::to_string(k + 1));
        add_net_pin(design, *wire, part + "-1", k, k);
        board.expect(part, "1", {static_cast<double>(k), static_cast<double>(k)}, k + 1);
        break;
      case one_long_net:
        add_net_pin(design, *wire, part + "-1", k, 0);
        board.expect(part, "1", {static_cast<double>(k), 0}, 0);
        break;
      case one_place_many_parts:  // every line names another pin of its component: found by place
        add_net_pin(design, *wire, part + "-A", 0, 0);
        board.expect(part, "1", {0, 0}, 0);
        break;
      case one_place_one_part:  // and all of one component, the first line wins
        add_net_pin(design, *wire, "U1-A" + std::to_string(k), 0, 0);
        board.expect("U1", "B" + std::to_string(k), {0, 0}, 0);
        break;
      case long_names: break;
    }
  }
  if (shape == long_names) {
    // Twenty lines at one place whose names have `size` parts, and pins of a component that is
    // all of those parts but the last.
    std::string long_part;
    for (int k = 0; k < size; ++k) long_part += k == 0 ? "p" : "-p";
    for (int k = 0; k < 20; ++k) {
      add_net_pin(design, *wire, long_part + "-" + std::to_string(k), 0, 0);
      board.expect(long_part, "x" + std::to_string(k), {0, 0}, 0);
    }
  }
}

/// Looks up every pin of the board as the page writer does: by name a block at a time, then
/// the rest by place. The work done, counted in places of the tables visited.
uint64_t look_up_all(shaped_board& board) {
  view_net_index index;
  view_net_lookup lookup;
  view_net_index_build(index, *board.design);
  std::vector<int32_t> nets(board.pins.size());
  std::vector<view_net_query> queries;
  for (std::size_t i = 0; i < board.pins.size(); ++i) {
    queries.push_back({board.components[i], board.pins[i], board.places[i]});
  }
  for (std::size_t first = 0; first < queries.size(); first += view_net_block) {
    std::size_t count = std::min(view_net_block, queries.size() - first);
    view_net_index_find_block(index, lookup, queries.data() + first, count, nets.data() + first);
  }
  view_net_index_build_places(index);
  for (std::size_t i = 0; i < queries.size(); ++i) {
    if (nets[i] < 0) nets[i] = view_net_index_find_place(index, lookup, queries[i]);
  }
  EXPECT_EQ(nets, board.nets);
  return index.probes + lookup.probes;
}

}  // namespace

// The work of finding the nets grows as the board does, whatever its shape: eight times the
// board, about eight times the work (a table that clustered would do sixty-four times).
TEST(ViewNets, WorkGrowsWithTheBoardInEveryShape) {
  struct {
    board_shape shape;
    const char* name;
  } const shapes[] = {
      {many_nets, "many nets"},
      {one_long_net, "one net of many pins"},
      {one_place_many_parts, "many lines at one place"},
      {one_place_one_part, "many lines of one component at one place"},
      {long_names, "names of many parts"},
  };
  for (const auto& c : shapes) {
    SCOPED_TRACE(c.name);
    shaped_board small;
    make_board(small, c.shape, 1000);
    shaped_board large;
    make_board(large, c.shape, 8000);
    uint64_t small_work = look_up_all(small);
    uint64_t large_work = look_up_all(large);
    EXPECT_GT(small_work, 0u);
    EXPECT_LE(large_work, 12 * small_work) << small_work << " then " << large_work;
  }
}
