#include "program/driver.h"

#include <malloc.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "ground/memory.h"
#include "ground/message.h"
#include "ground/process_setup.h"
#include "ground/version.h"
#include "program/conversion.h"
#include "shell/shell_command_line.h"
#include "shell/shell_table.h"

namespace {
constexpr const char* command_name = "quorbel";

/// The four operands, in the order of the command line.
constexpr const char* operand_names[] = {"artwork_order_file", "tech_file", "neutral_file", "artwork_terminal_file"};

/// The command line the driver reads: its table of operands and its words.
struct driver_command {
  shell_argument_table table;
  shell_command_line command_line;
  std::string names[4];  ///< the operand values, in command-line order
};

void driver_declare_operands(shell_argument_table& table) {
  shell_table_init(table);
  for (const char* name : operand_names) {
    shell_operand* operand = shell_declare_operand(table, name, SHELL_LONG_TEXT);
    shell_set_default(*operand, std::string(name), false);
  }
}

// Copies the value texts of the operands, in declaration order, into the four names.
void driver_fetch_names(driver_command& command) {
  const shell_operand* operand = command.table.operands.head;
  for (std::string& name : command.names) {
    if (operand == nullptr) break;
    if (const std::string* text = std::get_if<std::string>(&operand->value)) name = *text;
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
    message_note("Operands left off are asked for on the console; see quorbel(1).");
  } else if (word == "--version") {
    console_print(command_name);
    console_print(" ");
    console_print(quorbel_version);
    console_end_line();
  } else {
    return false;
  }
  console_flush();
  return true;
}
}  // namespace

int run_driver(int argc, char** argv) {
  process_setup();
  memory_control_init();
  // The threads that read and compute allocate little: an allocator arena each would only hold memory.
  mallopt(M_ARENA_MAX, 1);
  driver_command command;
  driver_declare_operands(command.table);
  if (driver_answer_request(command.table, argc, argv)) {
    shell_table_free(command.table);
    return 0;
  }
  shell_build_command_line(command.command_line, argc, argv);
  bool read = shell_read_command_line(command.table, command_name, command.command_line);
  if (read) driver_fetch_names(command);
  shell_table_free(command.table);
  if (!read) {
    message_note("Note: Exiting quorbel utility [From Program Control]");
    console_flush();
    return 0;
  }
  driver_print_banner();

  conversion* run = conversion_create(command.names[0], command.names[1], command.names[2], command.names[3]);
  run->threads = process_threads();
  // The artwork terminal file is made of the pins of placed components and of vias: records of
  // components, nets and footprints would only be built, touched and freed again.
  run->neutral.keep = keep_terminals;
  conversion_resolve_names(*run);
  console_print(command_name);
  console_print(": ");
  console_print(run->artwork_order_name);
  console_print(" ");
  console_print(run->tech_name);
  console_print(" ");
  console_print(run->neutral_name);
  console_end_line();
  conversion_read(*run);
  conversion_write(*run);
  conversion_release(run);
  console_flush();
  return 0;
}
