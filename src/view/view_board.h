// The board as the page draws it: every terminal of the walk packed into flat arrays (its
// location, its placement, its component, pin name and net as numbers into name tables), the
// distinct placements of pads (pad, turn, side, layer range, covered box), the pads' shapes on
// each layer range that a placement takes them over, the layer ranges with their kinds, and
// the layers of both rule files. The page mirrors and turns a placement's shapes itself, as the
// placement of the extent does: side 2 mirrors x, then the shapes turn by minus the rotation;
// any other side turns them by the rotation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ground/geometry.h"
#include "program/conversion.h"
#include "view/view_array.h"
#include "view/view_pack.h"
#include "view/view_range.h"

/// Numbers per placement in view_board::placement_ints, in this order.
enum : int32_t {
  placement_pad = 0,          ///< number of the pad in the pad table
  placement_range = 1,        ///< number of the layer range in the range table
  placement_rotation = 2,     ///< whole degrees
  placement_side = 3,         ///< the pin's side; 1 for a via
  placement_first_shape = 4,  ///< first shape of the pad's shapes on the range
  placement_shape_count = 5,  ///< shapes that follow it
  placement_int_count = 6,
};
/// Numbers per shape in view_board::shape_reals, in the pad's own frame: centre x and y (the
/// shape's offset), width, height.
constexpr int32_t shape_real_count = 4;
/// Numbers per shape in view_board::shape_ints: kind (1 circle, else a rectangle) and layer.
constexpr int32_t shape_int_count = 2;

/// A layer range as the file writes it (-1, -1 for a through pad), with its kind.
struct view_range {
  int32_t first = -1;
  int32_t last = -1;
  view_range_kind kind = range_unknown;
};

/// A physical layer of the tech file.
struct view_physical_layer {
  int32_t index = -1;
  std::string name;
};

/// An artwork layer of the artwork order file that the artwork terminal file lists.
struct view_artwork_layer {
  int32_t number = -1;
  std::string names;      ///< its layer names, joined by ", "
  int32_t physical = -1;  ///< index of its physical layer; -1 when none
};

/// What was read, besides the terminals: shown on the page, so that a faulty input shows.
struct view_counts {
  int64_t components = 0;           ///< COMP lines read
  int64_t unplaced_components = 0;  ///< of them without a placement: their pins give no terminal
  int64_t pins = 0;                 ///< pins of placed components
  int64_t vias = 0;                 ///< vias of all nets
  int64_t pin_terminals = 0;
  int64_t via_terminals = 0;
  int64_t pins_with_net = 0;  ///< pin terminals whose net was found
};

struct view_board {
  // One entry (two for the locations) per terminal, in the order of the artwork terminal file.
  view_packed_locations locations;  ///< location x, y, packed as they come
  view_array<int32_t> placement;  ///< number of the placement
  view_array<int32_t> component;  ///< number in `components`; -1 for a via
  view_array<int32_t> pin_name;   ///< number in `pin_names`; -1 for a via
  view_array<int32_t> net;        ///< number in `nets`; -1 when the design names none

  view_array<int32_t> placement_ints;  ///< placement_int_count numbers per placement
  view_array<float> placement_boxes;   ///< covered box per placement around the location
  view_array<float> shape_reals;       ///< shape_real_count numbers per shape
  view_array<int32_t> shape_ints;      ///< shape_int_count numbers per shape

  // The names view those of the design, which must outlive the board.
  std::vector<view_range> ranges;
  view_array<std::string_view> components;  ///< placed components that have terminals, in order
  view_array<std::string_view> pin_names;   ///< distinct pin names, in order of first use
  view_array<std::string_view> nets;        ///< every net, in file order
  view_array<std::string_view> pads;        ///< every pad, in file order
  std::vector<int16_t> pad_types;           ///< the pad type of each pad
  std::vector<double> pad_drills;           ///< the drill of each pad (its PAD line's value), 0 for none

  std::vector<view_physical_layer> physical_layers;
  std::vector<view_artwork_layer> artwork_layers;
  int32_t stack_top = -1;  ///< outer layers of the copper stack; -1 when unknown
  int32_t stack_bottom = -1;
  int16_t units_code = 0;
  extent bounds;  ///< every covered box and location; zero when none
  view_counts counts;
};

/// The number of terminals of the board.
inline std::size_t view_board_size(const view_board& board) { return board.placement.size(); }

/// The copper stack's outer layers: the lowest and highest physical layer tied to an artwork
/// layer that the artwork terminal file lists; -1, -1 when there is none.
void view_board_stack(const artwork_layer_list& layers, int32_t& top, int32_t& bottom);

/// Forgets the board's names, which view those of its design: for a board kept after its design
/// is given back, whose names are not read again.
void view_board_drop_names(view_board& board);

/// Walks every terminal of the board that was read and packs the page's data. Prints a
/// progress line on standard error for a big board.
void view_board_collect(view_board& view, conversion& board);
