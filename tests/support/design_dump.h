// The design dump: every field the neutral reader fills in, one record per line, so that tests
// compare a whole design with one string.
#pragma once

#include <string>
#include <string_view>

#include "neutral/design.h"

/// One line per record in model order (nets, footprints, components, the terminal pins and vias
/// of a design read only for its terminals, pads), pins, vias and shapes indented under their
/// owner; names in brackets, points as "(x,y)", reals in their shortest exact form.
///
///     net [name]
///       n_pin [name] (x,y) [second name] first_value second_value
///       n_via [pad name] (x,y) from_layer to_layer
///     geom [name]
///       g_pin [name] (x,y) [second name] mount real_value
///     comp [name] [second] [third] [fourth] placed|unplaced (x,y) first_value second_value
///       c_pin [name] (x,y) first_value side rotation [pad name] [third name]
///     terminal pin [name] (x,y) side rotation [pad name]
///     terminal via [pad name] (x,y) from_layer to_layer
///     pad [name] pad_type pad_value [side1 from] [side1 to] [side2 from] [side2 to]
///       shape [pad name] shape_kind width height (x,y) [layer name] layer
std::string design_dump(const neutral_design& design);

/// The line of a terminal pin in design_dump, for a pin with these fields.
std::string terminal_pin_dump(std::string_view name, const point& location, int32_t side, int32_t rotation,
                              std::string_view pad_name);
/// The line of a terminal via in design_dump, for a via with these fields.
std::string terminal_via_dump(std::string_view pad_name, const point& location, int32_t from_layer, int32_t to_layer);
