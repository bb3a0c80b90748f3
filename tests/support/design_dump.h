// The design dump: every field the neutral reader fills in, one record per line, so that tests
// compare a whole design with one string.
#pragma once

#include <string>

#include "neutral/design.h"

/// One line per record in model order (nets, footprints, components, pads), pins, vias and
/// shapes indented under their owner; names in brackets, points as "(x,y)", reals in their
/// shortest exact form.
///
///     net [name]
///       n_pin [name] (x,y) [second name] first_value second_value
///       n_via [pad name] (x,y) from_layer to_layer
///     geom [name]
///       g_pin [name] (x,y) [second name] mount real_value
///     comp [name] [second] [third] [fourth] placed|unplaced (x,y) first_value second_value
///       c_pin [name] (x,y) first_value side rotation [pad name] [third name]
///     pad [name] pad_type pad_value [side1 from] [side1 to] [side2 from] [side2 to]
///       shape [pad name] shape_kind width height (x,y) [layer name] layer
std::string design_dump(const neutral_design& design);
