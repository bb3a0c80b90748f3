#include "control/driver.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "control/board_input.h"
#include "control/memory.h"
#include "control/message.h"
#include "input/design_file.h"
#include "input/name_resolution.h"
#include "shell/shell_command_line.h"
#include "shell/shell_table.h"
#include "terminals/artwork_terminal_file.h"

namespace {
constexpr const char* command_name = "quorbel";

/// The four operands, in the order of the command line.
constexpr const char* operand_names[] = {"artwork_order_file", "tech_file", "neutral_file",
                                         "artwork_terminal_file"};

/// Everything the driver owns for the whole run. It is reached from a global, so it stays
/// reachable (and is never released) until the process ends.
struct driver_run {
  shell_argument_table table;
  shell_command_line command_line;
  std::string artwork_order_name;
  std::string tech_name;
  std::string neutral_name;
  std::string output_name;
  board_input board;
  design_file output;
};

driver_run* the_run = nullptr;

void driver_declare_operands(shell_argument_table& table) {
  shell_table_init(table);
  for (const char* name : operand_names) {
    shell_operand* operand = shell_declare_operand(table, name, SHELL_LONG_TEXT);
    shell_set_default(*operand, std::string(name), false);
  }
}

// Copies the value texts of the operands, in declaration order, into the four names.
void driver_fetch_names(driver_run& run) {
  std::string* names[] = {&run.artwork_order_name, &run.tech_name, &run.neutral_name,
                          &run.output_name};
  const shell_operand* operand = run.table.operands.head;
  for (std::string* name : names) {
    if (operand == nullptr) break;
    if (const std::string* text = std::get_if<std::string>(&operand->value)) *name = *text;
    operand = operand->next;
  }
}

// One box line of the banner: a bar, the text padded with blanks to the 76th character, a bar.
std::string banner_box_line(std::string_view text) {
  constexpr std::size_t inner_width = 75;
  std::string line = "|";
  line += text;
  if (line.size() < inner_width + 1) line.append(inner_width + 1 - line.size(), ' ');
  line += '|';
  return line;
}

void driver_print_banner() {
  static constexpr const char* box_texts[] = {
      "               Quorbel - Version 1.0_5",
      "               The quorbel developers",
      "               See README.md for building, running and testing",
      "",
      "               Copyright (c) The quorbel developers",
      "               Released under the MIT License; see the file LICENSE.",
      "               Provided \"as is\", without warranty of any kind,",
      "               express or implied.",
  };
  message_note("/" + std::string(75, '-') + "\\");
  for (const char* text : box_texts) message_note(banner_box_line(text));
  message_note("\\" + std::string(75, '-') + "/");
  message_notef("Created: Date: %s  Time: %s", __DATE__, __TIME__);
}

// Reads the three inputs, ties the layers, prepares the pads and writes the output.
void driver_run_steps(driver_run& run) {
  board_input_read(run.board, run.artwork_order_name, run.tech_name, run.neutral_name);
  write_artwork_terminal_file(run.output, run.output_name, open_write_replace, run.board.units_code,
                              run.board.artwork_layers, *run.board.design);
}
}  // namespace

int run_driver(int argc, char** argv) {
  memory_control_init();
  the_run = record_new<driver_run>();
  driver_run& run = *the_run;

  driver_declare_operands(run.table);
  shell_build_command_line(run.command_line, argc, argv);
  if (!shell_read_command_line(run.table, command_name, run.command_line)) {
    console_print("#   Note: Exiting quorbel utility [From Program Control]\n");
    console_flush();
    return 0;
  }
  driver_fetch_names(run);
  driver_print_banner();

  board_input_init(run.board);

  resolve_version_name(run.artwork_order_name);
  resolve_version_name(run.tech_name);
  console_print(command_name);
  console_print(": ");
  console_print(run.artwork_order_name);
  console_print(" ");
  console_print(run.tech_name);
  console_print(" ");
  console_print(run.neutral_name);
  console_print("\n");

  driver_run_steps(run);
  console_flush();
  return 0;
}
