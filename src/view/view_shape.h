// The geometry the board page draws: a pad shape carried to its terminal (mirrored for the far
// side and turned with the pin, still relative to the terminal's location), and the kind of a
// terminal's physical layer range, which picks its colour family on the page.
#pragma once

#include <cstdint>
#include <string_view>

#include "neutral/design.h"

/// One pad shape as it lies around a placed terminal.
struct view_shape {
  int16_t kind = shape_other;  ///< shape_circle, or a rectangle (shape_rectangle and shape_other)
  int32_t layer = -1;          ///< the physical layer the shape lies on; -1 when unknown
  point centre;                ///< the shape's centre, relative to the terminal's location
  double width = 0.0;          ///< full size along the shape's own x axis
  double height = 0.0;         ///< full size along the shape's own y axis
  double degrees = 0.0;        ///< turn of the shape's axes, counter-clockwise, in [0, 360)
};

/// The shape of a pad placed with `rotation` on `side` (2 mirrors left to right, as the
/// placement of the pad's extent does).
view_shape view_shape_place(const pad_shape& shape, int32_t rotation, int32_t side);

/// The axis-parallel box of a placed shape, relative to the terminal's location.
extent view_shape_box(const view_shape& shape);

/// Kinds of a terminal's physical layer range.
enum view_range_kind : int16_t {
  range_through = 0,   ///< a through pad, or a range from the top to the bottom layer
  range_top = 1,       ///< the top layer alone
  range_bottom = 2,    ///< the bottom layer alone
  range_blind = 3,     ///< from one outer layer into the board
  range_buried = 4,    ///< inner layers only
  range_unknown = 5,   ///< layers that are not in the stack, or a range that runs backwards
};

/// The kind of the range [first, last] in a stack whose outer layers are `top` and `bottom`
/// (top below bottom in number); a through pad is always range_through.
view_range_kind view_range_classify(bool through, int32_t first, int32_t last, int32_t top,
                                    int32_t bottom);
/// The word the page shows for a range kind.
std::string_view view_range_word(view_range_kind kind);
