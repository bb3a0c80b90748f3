// The shell argument table: a program's command line described before anything is read, as an
// ordered list of operands (positional arguments with a name, a value type and a default) and a
// list of switches (named arguments that may stand anywhere and may take one value).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "ground/intrusive_list.h"
#include "ground/memory.h"

/// How an entry's value is converted and stored; a code outside 0 to 6 stores nothing.
using shell_value_type = int16_t;

enum : shell_value_type {
  SHELL_NO_VALUE = 0,   ///< a switch that takes no value
  SHELL_TEXT = 1,       ///< a text of at most 81 characters
  SHELL_LONG_TEXT = 2,  ///< a text of at most 1281 characters, such as a file name
  SHELL_DOUBLE = 3,     ///< a 64-bit floating-point number
  SHELL_FLOAT = 4,      ///< a 32-bit floating-point number
  SHELL_INT = 5,        ///< a signed 32-bit integer
  SHELL_SHORT = 6,      ///< a signed 16-bit integer
};

/// Longest text a SHELL_TEXT value holds.
constexpr std::size_t shell_text_limit = 81;
/// Longest text a SHELL_LONG_TEXT value holds.
constexpr std::size_t shell_long_text_limit = 1281;

/// A value buffer: nothing (no value, or an unknown type), a text, or a number of the entry's type.
using shell_value = std::variant<std::monostate, std::string, double, float, int32_t, int16_t>;

/// Bit of `flags`: the entry received a value (or, for a switch, a command word matched it).
constexpr uint32_t shell_flag_given = 1;

struct shell_operand {
  string_field name;  ///< shown in prompts, messages and the usage listing
  string_field text;  ///< the value as last typed or taken from the default text
  shell_value_type type = SHELL_NO_VALUE;
  shell_value value;          ///< the converted value
  shell_value default_value;  ///< the default, in the same form as `value`
  bool has_default = false;   ///< true: a missing operand takes its default without a prompt
  uint32_t flags = 0;         ///< bit 0: received a value during the current reading
  shell_operand* prev = nullptr;
  shell_operand* next = nullptr;
};

struct shell_switch {
  string_field name;         ///< a command word matches it by abbreviating it
  string_field value_label;  ///< shown in angle brackets for the value in the usage listing
  string_field text;         ///< the value as last typed
  shell_value_type type = SHELL_NO_VALUE;
  shell_value value;   ///< the converted value; nothing for SHELL_NO_VALUE
  uint32_t flags = 0;  ///< bit 0: a command word matched it during the current reading
  shell_switch* prev = nullptr;
  shell_switch* next = nullptr;
};

struct shell_argument_table {
  intrusive_list<shell_operand> operands;  ///< in declaration order, the order of the command line
  intrusive_list<shell_switch> switches;   ///< in declaration order
};

/// Longest text a value of the type holds; 0 for the types that are not texts.
std::size_t shell_text_type_limit(shell_value_type type);
/// A fresh value buffer of the type: the empty text, a zero number, or nothing.
shell_value shell_value_new(shell_value_type type);

/// Makes both lists of the table empty.
void shell_table_init(shell_argument_table& table);
/// Releases every operand and switch; the table is then empty.
void shell_table_free(shell_argument_table& table);
/// Appends a new operand with the name and type, its value buffers fresh, and returns it.
shell_operand* shell_declare_operand(shell_argument_table& table, std::string_view name, shell_value_type type);
/// Stores the operand's default in its type's form and whether a missing operand takes it
/// unasked. A text longer than the text type allows is cut to the limit; a value the type cannot
/// take (a number for a text type, a text for a number type, a real for an integer type) leaves
/// the default as it was.
void shell_set_default(shell_operand& operand, const shell_value& default_value, bool has_default);
/// Appends a new switch with the name, value label and type, and returns it.
shell_switch* shell_declare_switch(shell_argument_table& table, std::string_view name, std::string_view value_label,
                                   shell_value_type type);
