// The board as both programs read it: the artwork order file, the tech file and the neutral file,
// read in that order, the artwork layers tied to physical layers and the pads prepared, ready for
// terminal generation. quorbel writes the artwork terminal file from it; quorbel-view a page.
#pragma once

#include <cstdint>
#include <string_view>

#include "neutral/design.h"
#include "neutral/neutral_reader.h"
#include "rules/artwork_layer.h"
#include "rules/physical_layer.h"

/// Everything read from the three input files. Records live as long as the program keeps them.
struct board_input {
  artwork_layer_list artwork_layers;
  physical_layer_list physical_layers;
  neutral_design* design = nullptr;
  artwork_order_reader artwork_reader;
  physical_rule_reader physical_reader;
  neutral_input neutral;
  int16_t units_code = 0;     ///< the neutral file's database units code
};

/// Makes both layer lists empty and creates the empty design.
void board_input_init(board_input& board);
/// Reads the three files, reporting every fault on the console and going on, then ties the
/// artwork layers to physical layers and prepares the pads.
void board_input_read(board_input& board, std::string_view artwork_order_name,
                      std::string_view tech_name, std::string_view neutral_name);
/// True if each of the three input files could be opened.
bool board_input_opened_all(const board_input& board);
