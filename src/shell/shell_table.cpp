/*
 * Builds and fills the shell argument table: it makes value buffers by type, appends operand and
 * switch records to the table's lists, and converts defaults to an operand's type. shell_value_new
 * picks the variant alternative that an entry's value and default hold. shell_set_default then
 * only assigns that same alternative or leaves the buffer alone, so value and default_value keep
 * one form for each type.
 */
#include "shell/shell_table.h"

#include <type_traits>

namespace {
// The number held in a value buffer, whichever number type it is; false for a text or nothing.
bool shell_value_number(const shell_value& value, double& real, int64_t& integer, bool& is_real) {
  // Both real widths widen to double and both integer widths to int64_t, so the caller converts
  // from just two forms.
  return std::visit(
      [&](const auto& held) -> bool {
        using held_type = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<held_type, double> || std::is_same_v<held_type, float>) {
          real = static_cast<double>(held);
          is_real = true;
          return true;
        } else if constexpr (std::is_same_v<held_type, int32_t> || std::is_same_v<held_type, int16_t>) {
          integer = held;
          is_real = false;
          return true;
        } else {
          return false;
        }
      },
      value);
}
}  // namespace

std::size_t shell_text_type_limit(shell_value_type type) {
  if (type == SHELL_TEXT) return shell_text_limit;
  if (type == SHELL_LONG_TEXT) return shell_long_text_limit;
  return 0;
}

// SHELL_NO_VALUE and any code outside 1 to 6 give monostate, so such an entry stores nothing.
shell_value shell_value_new(shell_value_type type) {
  switch (type) {
    case SHELL_TEXT:
    case SHELL_LONG_TEXT: return std::string();
    case SHELL_DOUBLE: return 0.0;
    case SHELL_FLOAT: return 0.0f;
    case SHELL_INT: return int32_t{0};
    case SHELL_SHORT: return int16_t{0};
    default: return std::monostate{};
  }
}

void shell_table_init(shell_argument_table& table) {
  table.operands = intrusive_list<shell_operand>{};
  table.switches = intrusive_list<shell_switch>{};
}

void shell_table_free(shell_argument_table& table) {
  list_free(table.operands);
  list_free(table.switches);
}

shell_operand* shell_declare_operand(shell_argument_table& table, std::string_view name, shell_value_type type) {
  shell_operand* operand = record_new<shell_operand>();
  // Appending keeps declaration order, which is the order the command line's operands fill in.
  list_append(table.operands, operand);
  string_field_set(name, operand->name);
  operand->type = type;
  operand->value = shell_value_new(type);
  operand->default_value = shell_value_new(type);
  return operand;
}

void shell_set_default(shell_operand& operand, const shell_value& default_value, bool has_default) {
  // The flag is stored before any conversion, so it holds even when the value below is rejected.
  operand.has_default = has_default;
  std::size_t limit = shell_text_type_limit(operand.type);
  if (limit > 0) {
    if (const std::string* text = std::get_if<std::string>(&default_value)) {
      // A 100-character text for SHELL_TEXT keeps its first 81 characters; a shorter text is kept
      // whole.
      operand.default_value = text->substr(0, limit);
    }
    return;
  }
  double real = 0.0;
  int64_t integer = 0;
  bool is_real = false;
  // A text or empty default for a number type returns here and leaves the old default in place.
  if (!shell_value_number(default_value, real, integer, is_real)) return;
  switch (operand.type) {
    // An integer given for a real type is converted (3 becomes 3.0); a real given for SHELL_INT or
    // SHELL_SHORT is ignored.
    case SHELL_DOUBLE: operand.default_value = is_real ? real : static_cast<double>(integer); break;
    case SHELL_FLOAT: operand.default_value = static_cast<float>(is_real ? real : static_cast<double>(integer)); break;
    case SHELL_INT:
      if (!is_real) operand.default_value = static_cast<int32_t>(integer);
      break;
    // For example, 70000 (0x11170) keeps 0x1170, so the default becomes 4464.
    case SHELL_SHORT:
      // A short keeps the low 16 bits of the integer it is given.
      if (!is_real) operand.default_value = static_cast<int16_t>(static_cast<uint16_t>(integer & 0xFFFF));
      break;
    default: break;
  }
}

shell_switch* shell_declare_switch(shell_argument_table& table, std::string_view name, std::string_view value_label,
                                   shell_value_type type) {
  shell_switch* entry = record_new<shell_switch>();
  list_append(table.switches, entry);
  string_field_set(name, entry->name);
  string_field_set(value_label, entry->value_label);
  entry->type = type;
  // A SHELL_NO_VALUE switch gets monostate here, which is how it holds no value.
  entry->value = shell_value_new(type);
  return entry;
}
