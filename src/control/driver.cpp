#include "control/driver.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "control/memory.h"
#include "control/message.h"
#include "control/version.h"
#include "input/design_file.h"
#include "input/name_resolution.h"
#include "neutral/design.h"
#include "neutral/neutral_reader.h"
#include "rules/artwork_layer.h"
#include "rules/physical_layer.h"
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
  const std::string title = std::string("               Quorbel - Version ") + quorbel_banner_version;
  const std::string_view box_texts[] = {
      title,
      "               The quorbel developers",
      "               See README.md for building, running and testing",
      "",
      "               Copyright (c) The quorbel developers",
      "               Released under the MIT License; see the file LICENSE.",
      "               Provided \"as is\", without warranty of any kind,",
      "               express or implied.",
  };
  message_note("/" + std::string(75, '-') + "\\");
  for (std::string_view text : box_texts) message_note(banner_box_line(text));
  message_note("\\" + std::string(75, '-') + "/");
  message_notef("Created: Date: %s  Time: %s", __DATE__, __TIME__);
}

// Answers a command line of exactly one word --help or -h (the usage listing and a pointer to the
// manual) or --version (the program's name and version). True if it answered: the run then ends
// without reading anything. Anywhere else these words are operands like any other.
bool driver_answer_request(const shell_argument_table& table, int argc, char** argv) {
  if (argc != 2) return false;
  const std::string_view word = argv[1];
  if (word == "--help" || word == "-h") {
    shell_print_usage(table, command_name);
    console_print("#   Operands left off are asked for on the console; see quorbel(1).\n");
  } else if (word == "--version") {
    console_printf("%s %s\n", command_name, quorbel_version);
  } else {
    return false;
  }
  console_flush();
  return true;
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
  write_artwork_terminal_file(run.output, run.output_name, open_write_replace, run.units_code,
                              run.artwork_layers, *run.design);
}
}  // namespace

int run_driver(int argc, char** argv) {
  memory_control_init();
  the_run = record_new<driver_run>();
  driver_run& run = *the_run;

  driver_declare_operands(run.table);
  if (driver_answer_request(run.table, argc, argv)) return 0;
  shell_build_command_line(run.command_line, argc, argv);
  if (!shell_read_command_line(run.table, command_name, run.command_line)) {
    console_print("#   Note: Exiting quorbel utility [From Program Control]\n");
    console_flush();
    return 0;
  }
  driver_fetch_names(run);
  driver_print_banner();

  artwork_layer_list_init(run.artwork_layers);
  physical_layer_list_init(run.physical_layers);
  run.design = create_neutral_design();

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
