#include "program/driver.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "ground/memory.h"
#include "ground/message.h"
#include "ground/process_setup.h"
#include "input/design_file.h"
#include "input/name_resolution.h"
#include "neutral/design.h"
#include "neutral/neutral_reader.h"
#include "rules/layer_cross_reference.h"
#include "rules/artwork_order_file.h"
#include "rules/physical_rule_file.h"
#include "shell/shell_command_line.h"
#include "shell/shell_table.h"
#include "terminals/artwork_terminal_file.h"
#include "terminals/terminal_generation.h"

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
  std::string artwork_order_operand;  ///< the artwork order name as given, before resolution
  std::string tech_operand;           ///< the tech name as given, before resolution
  artwork_layer_list artwork_layers;
  physical_layer_list physical_layers;
  neutral_design* design = nullptr;
  artwork_order_reader artwork_reader;
  physical_rule_reader physical_reader;
  neutral_input neutral;
  design_file output;
  int16_t units_code = 0;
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

/// True if an input could not be read to its end: the output would hold only part of the board.
bool driver_input_failed(const driver_run& run) {
  for (const design_file* file : {&run.artwork_reader.file, &run.physical_reader.file, &run.neutral.file}) {
    if ((file->status & design_file_read_failed) != 0) return true;
  }
  return false;
}

/// True, with the error reported, if the output names a file that is read as an input: writing
/// it would destroy that input.
bool driver_output_is_an_input(const driver_run& run) {
  for (const std::string* input : {&run.artwork_order_operand, &run.artwork_order_name, &run.tech_operand,
                                   &run.tech_name, &run.neutral_name}) {
    if (design_file_same_file(run.output_name, *input)) {
      message_errorf("Error: Output file is also an input file: %s [From Write Artwork Terminal File]!",
                     run.output_name.c_str());
      return true;
    }
  }
  return false;
}

// Reads the three inputs, ties the layers, prepares the pads and writes the output.
void driver_run_steps(driver_run& run) {
  read_artwork_order_file(run.artwork_reader, run.artwork_order_name, open_read_text, run.artwork_layers);
  read_physical_rule_file(run.physical_reader, run.tech_name, open_read_text, run.physical_layers);
  read_neutral_file(run.neutral, run.neutral_name, open_read_text, *run.design);
  run.units_code = run.neutral.units_code;
  assign_physical_layers(run.artwork_layers.head, run.physical_layers.head);
  resolve_pad_layers(*run.design, run.physical_layers);
  compute_pad_extents(*run.design, run.physical_layers);
  // An input read only in part, or an output that would overwrite an input, leaves every file
  // as it was.
  if (driver_input_failed(run) || driver_output_is_an_input(run)) return;
  write_artwork_terminal_file(run.output, run.output_name, open_write_replace, run.units_code,
                              run.artwork_layers, *run.design);
}
}  // namespace

int run_driver(int argc, char** argv) {
  process_setup();
  memory_control_init();
  the_run = record_new<driver_run>();
  driver_run& run = *the_run;

  driver_declare_operands(run.table);
  shell_build_command_line(run.command_line, argc, argv);
  if (!shell_read_command_line(run.table, command_name, run.command_line)) {
    message_note("Note: Exiting quorbel utility [From Program Control]");
    console_flush();
    return 0;
  }
  driver_fetch_names(run);
  driver_print_banner();

  artwork_layer_list_init(run.artwork_layers);
  physical_layer_list_init(run.physical_layers);
  run.design = create_neutral_design();

  run.artwork_order_operand = run.artwork_order_name;
  run.tech_operand = run.tech_name;
  resolve_version_name(run.artwork_order_name);
  resolve_version_name(run.tech_name);
  console_print(command_name);
  console_print(": ");
  console_print(run.artwork_order_name);
  console_print(" ");
  console_print(run.tech_name);
  console_print(" ");
  console_print(run.neutral_name);
  console_end_line();

  driver_run_steps(run);
  console_flush();
  return 0;
}
