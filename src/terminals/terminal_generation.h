// Terminal generation: pad preparation (layer numbers and side extents) and one terminal per pin
// of a placed component and per via, written the moment it is computed.
#pragma once

#include <string_view>

#include "input/design_file.h"
#include "neutral/design.h"
#include "rules/physical_layer.h"

/// Gives every pad its four side layer numbers and every pad shape its layer number.
void resolve_pad_layers(neutral_design& design, const physical_layer_list& layers);
/// Gives every pin pad its two side extents from its shapes. Runs after resolve_pad_layers.
void compute_pad_extents(neutral_design& design, const physical_layer_list& layers);
