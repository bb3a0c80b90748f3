/*
 * Fills a board_input from its three input files and reports whether they opened. board_input_init
 * must run first, so that both layer lists start empty and a design exists. board_input_read then
 * reads the artwork order, tech and neutral files in that order, and only after all three ties
 * artwork layers to physical layers and prepares the pads. board_input_opened_all checks each
 * reader's file status afterwards.
 */
#include "control/board_input.h"

#include "input/design_file.h"
#include "terminals/terminal_generation.h"

void board_input_init(board_input& board) {
  artwork_layer_list_init(board.artwork_layers);
  physical_layer_list_init(board.physical_layers);
  board.design = create_neutral_design();
}

void board_input_read(board_input& board, std::string_view artwork_order_name,
                      std::string_view tech_name, std::string_view neutral_name) {
  read_artwork_order_file(board.artwork_reader, artwork_order_name, open_read_text, board.artwork_layers);
  read_physical_rule_file(board.physical_reader, tech_name, open_read_text, board.physical_layers);
  // The design is dereferenced here, so board_input_init must already have created it.
  read_neutral_file(board.neutral, neutral_name, open_read_text, *board.design);
  board.units_code = board.neutral.units_code;
  assign_physical_layers(board.artwork_layers.head, board.physical_layers.head);
  resolve_pad_layers(*board.design, board.physical_layers);
  compute_pad_extents(*board.design, board.physical_layers);
}

bool board_input_opened_all(const board_input& board) {
  const design_file* files[] = {&board.artwork_reader.file, &board.physical_reader.file,
                                &board.neutral.file};
  for (const design_file* file : files) {
    // One open-failed bit in any of the three files makes the result false.
    if ((file->status & design_file_open_failed) != 0) return false;
  }
  return true;
}
