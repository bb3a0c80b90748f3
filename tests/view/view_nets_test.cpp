// Finding a component pin's net through the N_PIN lines of the design.
#include <gtest/gtest.h>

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
  }
  ~net_board() { neutral_design_free(design); }
};

}  // namespace

TEST(ViewNets, PinsAreFoundByNameThenByPlace) {
  net_board board;
  view_net_index index;
  view_net_index_build(index, *board.design);
  struct {
    const char* component;
    const char* pin;
    point location;
    int32_t by_name;  ///< what the lookup by name gives
    int32_t net;      ///< the net found in the end
  } const cases[] = {
      {"U1", "2", {850, 950}, 0, 0},      {"u1", "2", {0, 0}, 0, 0},  // names ignore case; the place plays no part then
      {"C1", "2", {1500, 2030}, 0, 0},    {"U1", "4", {1150, 1050}, 2, 2},
      {"U5", "GATE 1", {10, 20}, -1, 2},   // not by name: by place, the line of its component
      {"X9", "one", {10, 20}, -1, 3},      // the other component's line at that place
      {"U6", "GATE 1", {10, 20}, -1, -1},  // a line at the place, but of other components
      {"U5", "GATE 1", {10, 21}, -1, -1},  // no line at the place
      {"R1", "2", {0, 0}, -1, 2},          // "R1-1" stands at its place, of its component
      {"R1", "2", {0, 1}, -1, -1},
  };
  std::vector<view_net_query> queries;
  for (const auto& c : cases) queries.push_back({c.component, c.pin, c.location});
  std::vector<int32_t> nets(queries.size());
  view_net_index_find_block(index, queries.data(), queries.size(), nets.data());
  for (std::size_t i = 0; i < queries.size(); ++i) {
    SCOPED_TRACE(std::string(cases[i].component) + "-" + cases[i].pin);
    EXPECT_EQ(nets[i], cases[i].by_name);
    if (nets[i] < 0) nets[i] = view_net_index_find_place(index, queries[i]);
    EXPECT_EQ(nets[i], cases[i].net);
  }
}

// "U" with pin "1-2" makes "U-1-2", which is no line's name, though "U1-2" is.
TEST(ViewNets, ANameIsMatchedWholeNotByItsParts) {
  net_board board;
  view_net_index index;
  view_net_index_build(index, *board.design);
  view_net_query query{"U", "1-2", {1, 1}};
  int32_t net = 0;
  view_net_index_find_block(index, &query, 1, &net);
  EXPECT_EQ(net, -1);
  EXPECT_EQ(view_net_index_find_place(index, query), -1);
}

TEST(ViewNets, LinesTakenByNameAreNotFoundByPlace) {
  net_board board;
  view_net_index index;
  view_net_index_build(index, *board.design);
  view_net_query taken{"U1", "2", {850, 950}};
  int32_t net = -1;
  view_net_index_find_block(index, &taken, 1, &net);
  ASSERT_EQ(net, 0);
  // Another pin of U1 at the same place is not given the line that pin 2 took.
  view_net_query other{"U1", "7", {850, 950}};
  EXPECT_EQ(view_net_index_find_place(index, other), -1);
}

TEST(ViewNets, ADesignWithoutNetsFindsNothing) {
  neutral_design* design = create_neutral_design();
  view_net_index index;
  view_net_index_build(index, *design);
  view_net_query query{"U1", "1", {0, 0}};
  int32_t net = 0;
  view_net_index_find_block(index, &query, 1, &net);
  EXPECT_EQ(net, -1);
  EXPECT_EQ(view_net_index_find_place(index, query), -1);
  neutral_design_free(design);
}
