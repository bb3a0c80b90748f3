// Fuzzes the command-line reading with prompts. The input is: one byte choosing the table (the
// program's own four file operands, or a table with operands and switches of every value type),
// the command words separated by line feeds up to a record separator (0x1e), and then what
// standard input holds for the prompts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "harness_support.h"
#include "shell/shell_command_line.h"
#include "shell/shell_table.h"

namespace {

// Declares the four file operands in this order, each of long text type with its own name as its
// default, so check_value expects alternative 1 for every one of them.
void declare_program_table(shell_argument_table& table) {
  for (const char* name : {"artwork_order_file", "tech_file", "neutral_file", "artwork_terminal_file"}) {
    shell_operand* operand = shell_declare_operand(table, name, SHELL_LONG_TEXT);
    shell_set_default(*operand, std::string(name), false);
  }
}

// Every value type as an operand and as a switch, with switch names that abbreviate alike.
void declare_typed_table(shell_argument_table& table) {
  // Each default is written in a C++ type that fits its declared value type (int32_t for
  // SHELL_INT, int16_t for SHELL_SHORT, float for SHELL_FLOAT).
  shell_set_default(*shell_declare_operand(table, "count", SHELL_INT), int32_t{3}, false);
  shell_set_default(*shell_declare_operand(table, "ratio", SHELL_DOUBLE), 0.5, true);
  shell_set_default(*shell_declare_operand(table, "name", SHELL_TEXT), std::string("anon"), false);
  shell_set_default(*shell_declare_operand(table, "small", SHELL_SHORT), int16_t{2}, false);
  shell_set_default(*shell_declare_operand(table, "gain", SHELL_FLOAT), 1.5f, false);
  shell_set_default(*shell_declare_operand(table, "path", SHELL_LONG_TEXT), std::string("out"), false);
  // The names "scale", "scope", "size" and "short" share leading letters, so an abbreviated switch
  // word such as "s" or "sc" can fit more than one switch. "path" is declared both as an operand
  // and as a switch.
  shell_declare_switch(table, "scale", "factor", SHELL_DOUBLE);
  shell_declare_switch(table, "scope", "", SHELL_NO_VALUE);
  shell_declare_switch(table, "size", "count", SHELL_INT);
  shell_declare_switch(table, "short", "value", SHELL_SHORT);
  shell_declare_switch(table, "title", "text", SHELL_TEXT);
  shell_declare_switch(table, "float", "value", SHELL_FLOAT);
  shell_declare_switch(table, "path", "file", SHELL_LONG_TEXT);
  // This switch takes the raw number 9 as its type. Whatever type that is, check_value still
  // requires the stored alternative to be the one value_alternative gives for it.
  shell_declare_switch(table, "odd", "x", 9);
}

// The variant alternative a value of the type is stored as.
std::size_t value_alternative(shell_value_type type) {
  // Both text types share alternative 1, and any type not listed here, SHELL_NO_VALUE among them,
  // maps to 0.
  switch (type) {
    case SHELL_TEXT:
    case SHELL_LONG_TEXT: return 1;
    case SHELL_DOUBLE: return 2;
    case SHELL_FLOAT: return 3;
    case SHELL_INT: return 4;
    case SHELL_SHORT: return 5;
    default: return 0;
  }
}

template <class Entry>
void check_value(const Entry& entry, const std::string& console) {
  // For example, a SHELL_SHORT operand whose variant holds index 4 (the index for SHELL_INT) fails
  // here.
  if (entry.value.index() != value_alternative(entry.type)) fuzz::fail("value stored in another type", console);
  const std::string* text = std::get_if<std::string>(&entry.value);
  // Only string alternatives are length-checked, each against the limit that belongs to its own
  // entry's type.
  if (text != nullptr && text->size() > shell_text_type_limit(entry.type)) {
    fuzz::fail("text value longer than its type allows", console);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // The path is static, so it is computed once and every run overwrites the same file.
  static const std::string input_path = fuzz::scratch_path("stdin");
  // An empty input has no byte to choose the table, so it is skipped.
  if (size == 0) return 0;
  // Only the low bit of the first byte counts: 0x00 and 0x02 pick the program's table, while 0x01
  // and 0x03 pick the typed table.
  bool typed = (data[0] & 1) != 0;
  std::vector<std::string_view> parts =
      fuzz::split_parts({reinterpret_cast<const char*>(data + 1), size - 1}, '\x1e', 2);
  fuzz::write_file(input_path, parts[1]);

  // The program name comes first. At most 15 words follow it, so an input of twenty lines uses
  // only its first fifteen.
  std::vector<std::string> words{"quorbel"};
  for (std::string_view rest = parts[0]; !rest.empty() && words.size() < 16;) {
    // A word runs up to the next line feed, and the last word takes the rest. "a\n" gives the
    // single word "a", while "a\n\nb" gives "a", "" and "b".
    std::size_t feed = rest.find('\n');
    words.emplace_back(rest.substr(0, feed));
    rest = feed == std::string_view::npos ? std::string_view() : rest.substr(feed + 1);
  }
  std::vector<const char*> argv;
  // These pointers stay valid because words is not changed again before the reading ends.
  for (const std::string& word : words) argv.push_back(word.c_str());

  shell_argument_table table;
  shell_table_init(table);
  if (typed) {
    declare_typed_table(table);
  } else {
    declare_program_table(table);
  }
  shell_command_line line;
  shell_build_command_line(line, static_cast<int>(argv.size()), argv.data());
  std::FILE* input = std::fopen(input_path.c_str(), "rb");
  // Everything the reading prints, its prompts included, is captured here for the checks below.
  console_sink_begin();
  bool result = shell_read_command_line(table, "quorbel", line, input);
  std::string console = console_sink_end();
  std::fclose(input);

  fuzz::check_console(console, {.echo_line = false, .prompts = true});
  // The command line must be emptied, with both count and head reset, whether the reading
  // succeeded or failed.
  if (line.count != 0 || line.head != nullptr) fuzz::fail("command line not released", console);
  // Each operand must hold a value of its declared alternative. When the reading reports success,
  // each operand must also carry shell_flag_given.
  for (const shell_operand* operand = table.operands.head; operand != nullptr; operand = operand->next) {
    check_value(*operand, console);
    if (result && (operand->flags & shell_flag_given) == 0) fuzz::fail("operand left without a value", console);
  }
  // Switches are checked for type and text length only, with no shell_flag_given requirement.
  for (const shell_switch* entry = table.switches.head; entry != nullptr; entry = entry->next) {
    check_value(*entry, console);
  }
  // The table is a local made anew on each call, so both of its lists are freed before returning.
  list_free(table.operands);
  list_free(table.switches);
  return 0;
}
