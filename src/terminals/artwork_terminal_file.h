// The artwork terminal file: header, database units, signal and power artwork layers, terminals.
#pragma once

#include <cstdint>
#include <string_view>

#include "input/design_file.h"
#include "neutral/design.h"
#include "rules/artwork_layer.h"

/// True when one of the layer's names marks it as a signal or a power layer: only such artwork
/// layers are listed in the file.
bool artwork_layer_qualifies(const artwork_layer& layer);

/// Writes the whole artwork terminal file, its terminals computed on `threads` threads (see
/// write_all_terminals); reports an open or write failure and goes on.
void write_artwork_terminal_file(design_file& output, std::string_view path, int16_t mode, int16_t units_code,
                                 const artwork_layer_list& layers, neutral_design& design, int threads = 1);
