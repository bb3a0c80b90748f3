#include "view/view_shape.h"

#include <algorithm>
#include <cmath>

#include "terminals/placement.h"

view_shape view_shape_place(const pad_shape& shape, int32_t rotation, int32_t side) {
  view_shape placed;
  placed.kind = shape.shape_kind == shape_circle ? shape_circle : shape_rectangle;
  placed.layer = shape.layer;
  placed.width = shape.width;
  placed.height = shape.height;
  // A whole number of degrees below a full turn, so the far side's negation cannot overflow.
  int32_t turn = rotation % 360;
  int32_t mirror = 0;
  if (side == placement_far_side) {
    mirror = 1;
    turn = -turn;
  }
  // The centre goes the way of the extent's corners: mirrored, then turned in polar form.
  placed.centre = shape.offset;
  transform_point(placed.centre, point{}, turn, mirror);
  // A rectangle is its own mirror image about its centre, so only its turn remains.
  placed.degrees = static_cast<double>((turn % 360 + 360) % 360);
  return placed;
}

extent view_shape_box(const view_shape& shape) {
  double half_w = 0.5 * shape.width;
  double half_h = 0.5 * shape.height;
  double reach_x = half_w;
  double reach_y = half_h;
  if (shape.kind != shape_circle) {
    double angle = degrees_to_radians(shape.degrees);
    double c = std::fabs(std::cos(angle));
    double s = std::fabs(std::sin(angle));
    reach_x = half_w * c + half_h * s;
    reach_y = half_w * s + half_h * c;
  }
  extent box;
  box.min = {shape.centre.x - reach_x, shape.centre.y - reach_y};
  box.max = {shape.centre.x + reach_x, shape.centre.y + reach_y};
  return box;
}

view_range_kind view_range_classify(bool through, int32_t first, int32_t last, int32_t top,
                                    int32_t bottom) {
  if (through) return range_through;
  if (first < 0 || last < first || first < top || last > bottom) return range_unknown;
  bool at_top = first == top;
  bool at_bottom = last == bottom;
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
