/*
 * Reads a command's words into the operand and switch entries of an argument table, then fills any
 * operands still missing from their defaults or from replies read on an input stream.
 * shell_build_command_line copies the words after the program name into a list.
 * shell_read_command_line clears each entry's flags, takes each word first as a possible
 * abbreviated switch (with a following value word when the switch takes one), and otherwise as the
 * next operand in table order. Words left over print the usage. Values are converted into the
 * entry's variant by its type, failures are printed on the console, and the word list is freed at
 * the end of each read.
 */
#include "shell/shell_command_line.h"

#include <cstdint>

#include "ground/message.h"
#include "ground/text.h"

namespace {
// The texts of one kind of entry's conversion messages.
struct shell_entry_messages {
  const char* real;      // the value does not read as a floating-point number
  const char* integer;   // the value does not read as an integer
  const char* too_long;  // the value is longer than the text type allows
};

constexpr shell_entry_messages operand_messages = {
    "Error: Operand value (%.*s) to %.*s must be a floating-point number [From Read Shell Operand]!",
    "Error: Operand value (%.*s) to %.*s must be a integer number [From Read Shell Operand]!",
    "Error: Operand value to %.*s is longer than %d characters [From Read Shell Operand]!",
};

constexpr shell_entry_messages switch_messages = {
    "Error: Argument value (%.*s) to %.*s must be a floating-point number [From Read Shell Argument]!",
    "Error: Argument value (%.*s) to %.*s must be a integer number [From Read Shell Argument]!",
    "Error: Argument value to %.*s is longer than %d characters [From Read Shell Argument]!",
};

// The "%.*s" precision must be an int, so sizes beyond INT32_MAX are clamped.
int text_length(std::string_view text) { return text.size() > INT32_MAX ? INT32_MAX : static_cast<int>(text.size()); }

// Formats a conversion message about `text` given to the entry `name` and prints it whole.
void shell_report_conversion(const char* format, std::string_view text, std::string_view name) {
  console_print("# ! ");
  // The argument order fits the "(%.*s) to %.*s" formats: the value's length and text, then the
  // entry name's length and text.
  console_print(message_format(format, text_length(text), text.data(), text_length(name), name.data()));
  console_end_line();
}

// Converts the text by the type into `value`; false, with the error printed, if it does not.
bool shell_convert_value(shell_value_type type, std::string_view text, std::string_view name,
                         const shell_entry_messages& messages, shell_value& value) {
  std::size_t limit = shell_text_type_limit(type);
  // A nonzero limit marks a text type: the text is stored whole, or refused if it is longer.
  if (limit > 0) {
    if (text.size() > limit) {
      console_print("# ! ");
      console_print(message_format(messages.too_long, text_length(name), name.data(), static_cast<int>(limit)));
      console_end_line();
      return false;
    }
    value = std::string(text);
    return true;
  }
  double real = 0.0;
  int32_t integer = 0;
  switch (type) {
    case SHELL_DOUBLE:
    case SHELL_FLOAT:
      // A float is first read as a double and must then fit the float range; either failure prints
      // the same floating-point message.
      if (!parse_double(text, real) || (type == SHELL_FLOAT && !real_fits_float(real))) {
        shell_report_conversion(messages.real, text, name);
        return false;
      }
      if (type == SHELL_DOUBLE) {
        value = real;
      } else {
        value = static_cast<float>(real);
      }
      return true;
    case SHELL_INT:
    case SHELL_SHORT:
      if (!parse_int(text, integer)) {
        shell_report_conversion(messages.integer, text, name);
        return false;
      }
      // Example: 70000 is 0x11170, so a short keeps 0x1170, which is 4464.
      if (type == SHELL_INT) {
        value = integer;
      } else {
        // A short keeps the low 16 bits of the integer read.
        value = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(integer) & 0xFFFFu));
      }
      return true;
    // Any other type stores no value and counts as converted.
    default: return true;
  }
}

/// Longest run of input a reply may take without a line feed (NUL bytes counted); beyond it the
/// console input is taken to have ended, so endless input without line feeds ends the prompting.
constexpr std::size_t shell_reply_input_limit = std::size_t{1} << 20;

// Reads one line from the stream into `reply`, without its line feed and the carriage returns
// before it; NUL bytes are dropped as the line reader of the design files drops them. False if
// the stream ends before the first byte, or runs past the limit without a line feed.
bool shell_read_reply(std::FILE* input, std::string& reply) {
  reply.clear();
  int c = std::getc(input);
  // Only an end of input before the first byte fails here; a bare line feed gives an empty reply,
  // which the prompt takes as the default.
  if (c == EOF) return false;
  std::size_t taken = 0;
  while (c != EOF && c != '\n') {
    // The count rises before each byte is kept, so a line of exactly the limit passes and one byte
    // more fails. Dropped NUL bytes still count.
    if (++taken > shell_reply_input_limit) return false;
    if (c != '\0') reply.push_back(static_cast<char>(c));
    c = std::getc(input);
  }
  while (!reply.empty() && reply.back() == '\r') reply.pop_back();
  return true;
}
}  // namespace

void shell_build_command_line(shell_command_line& line, int count, const char* const* words) {
  string_list_init(line);
  // Index 0, the program's own name, is skipped.
  for (int index = 1; index < count; ++index) string_list_append(line, words[index]);
}

bool shell_read_command_line(shell_argument_table& table, std::string_view command_name, shell_command_line& line,
                             std::FILE* input) {
  bool result = true;
  // Clearing the flags keeps "given" marks from a previous read from carrying over.
  for (shell_operand* operand = table.operands.head; operand != nullptr; operand = operand->next) {
    operand->flags = 0;
  }
  for (shell_switch* entry = table.switches.head; entry != nullptr; entry = entry->next) entry->flags = 0;

  shell_operand* operand = table.operands.head;
  string_list_node* word = line.head;
  while (word != nullptr) {
    // A matched switch moves `word` past itself and any value word, so the loop goes on without
    // advancing here. An ambiguous word reports and then falls through to be taken as an operand.
    if (shell_read_switch(table.switches, word)) continue;
    if (operand == nullptr) break;
    // The first operand that fails to convert ends the reading, skipping both the extra-words
    // check and the prompting.
    if (!shell_set_operand_value(*operand, word->text)) {
      result = false;
      break;
    }
    operand = operand->next;
    word = word->next;
  }
  if (result && word != nullptr) {
    console_print("# ! Error: Extra shell argument(s) at the end of the command [From Read Shell Argument]!");
    console_end_line();
    shell_print_usage(table, command_name);
    result = false;
  }
  // Operands the command left out are filled in table order, stopping at the first prompt that
  // fails.
  for (; result && operand != nullptr; operand = operand->next) {
    if (!shell_prompt_operand(*operand, input)) result = false;
  }
  // The list is freed on every path, so it must be built again before another read.
  string_list_free(line);
  return result;
}

bool shell_read_switch(intrusive_list<shell_switch>& switches, string_list_node*& word) {
  std::string_view text = word->text;
  shell_switch* match = nullptr;
  int matches = 0;
  for (shell_switch* entry = switches.head; entry != nullptr; entry = entry->next) {
    // The word only needs to begin the switch name, in any letter case, so "-o" selects "-output"
    // unless another name also begins with it.
    if (text_istarts_with(entry->name, text)) {
      if (match == nullptr) match = entry;
      ++matches;
    }
  }
  if (matches == 0) return false;
  if (matches > 1) {
    message_errorf("Error: Argument value (%.*s) matches more than one switch argument [From Read Shell Switch]!",
                   text_length(text), text.data());
    return false;
  }
  match->flags |= shell_flag_given;
  word = word->next;
  // A switch that takes a value consumes the next word; at the end of the line its value text is
  // empty, which a numeric type then refuses.
  if (match->type != SHELL_NO_VALUE) {
    std::string value_text;
    if (word != nullptr) {
      value_text = word->text;
      word = word->next;
    }
    shell_set_switch_value(*match, value_text);
  }
  return true;
}

bool shell_set_operand_value(shell_operand& operand, std::string_view text) {
  // The entry is marked given and its raw text kept before conversion, so a refused value still
  // leaves both set.
  operand.flags |= shell_flag_given;
  string_field_set(text, operand.text);
  return shell_convert_value(operand.type, text, operand.name, operand_messages, operand.value);
}

bool shell_set_switch_value(shell_switch& entry, std::string_view text) {
  entry.flags |= shell_flag_given;
  string_field_set(text, entry.text);
  return shell_convert_value(entry.type, text, entry.name, switch_messages, entry.value);
}

bool shell_prompt_operand(shell_operand& operand, std::FILE* input) {
  std::string default_text;
  // The default is formatted before the check because it is used both as the value text for
  // has_default and as the hint in the prompt.
  shell_format_value(operand.type, operand.default_value, default_text);
  if (operand.has_default) {
    shell_set_operand_value(operand, default_text);
    return true;
  }
  std::string reply;
  // Asks again until a reply converts; an empty reply takes the default, and the end of input
  // gives false.
  for (;;) {
    console_print("#   Enter ");
    console_print(operand.name);
    console_print(" operand <");
    console_print(default_text);
    console_print(">: ");
    console_flush();
    if (!shell_read_reply(input, reply)) {
      console_end_line();
      return false;
    }
    if (reply.empty()) {
      shell_set_operand_value(operand, default_text);
      return true;
    }
    if (shell_set_operand_value(operand, reply)) return true;
  }
}

void shell_format_value(shell_value_type type, const shell_value& value, std::string& out) {
  out.clear();
  char number[32];
  // Each branch needs the variant's held type to agree with `type`; otherwise `out` stays empty.
  if (const std::string* text = std::get_if<std::string>(&value);
      text != nullptr && (type == SHELL_TEXT || type == SHELL_LONG_TEXT)) {
    out = *text;
  } else if (const double* real = std::get_if<double>(&value); real != nullptr && type == SHELL_DOUBLE) {
    // The first snprintf only measures; the second writes into a string sized to fit, with room
    // for the terminator.
    out.resize(static_cast<std::size_t>(std::snprintf(nullptr, 0, "%lf", *real)));
    std::snprintf(out.data(), out.size() + 1, "%lf", *real);
  } else if (const float* single = std::get_if<float>(&value); single != nullptr && type == SHELL_FLOAT) {
    double widened = static_cast<double>(*single);
    out.resize(static_cast<std::size_t>(std::snprintf(nullptr, 0, "%lf", widened)));
    std::snprintf(out.data(), out.size() + 1, "%lf", widened);
  } else if (const int32_t* integer = std::get_if<int32_t>(&value); integer != nullptr && type == SHELL_INT) {
    std::snprintf(number, sizeof number, "%d", *integer);
    out = number;
  } else if (const int16_t* half = std::get_if<int16_t>(&value); half != nullptr && type == SHELL_SHORT) {
    std::snprintf(number, sizeof number, "%d", *half);
    out = number;
  }
}

void shell_print_usage(const shell_argument_table& table, std::string_view command_name) {
  // For command "plot" with operand "file" and switches "-scale" (label "factor") and "-quiet",
  // the line reads "plot file -scale <factor> -quiet".
  std::string text(command_name);
  text += ' ';
  for (const shell_operand* operand = table.operands.head; operand != nullptr; operand = operand->next) {
    text += operand->name;
    text += ' ';
  }
  for (const shell_switch* entry = table.switches.head; entry != nullptr; entry = entry->next) {
    if (entry != table.switches.head) text += ' ';
    text += entry->name;
    if (entry->type != SHELL_NO_VALUE) {
      text += " <";
      text += entry->value_label;
      text += '>';
    }
  }
  console_print("#   Note: Arguments to ");
  console_print(command_name);
  console_print(" are the following:");
  console_end_line();
  message_note("");
  console_print("#   ");
  console_print(text);
  console_end_line();
  message_note("");
}
