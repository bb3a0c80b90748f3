/*
 * Checks what declaring puts into a table. Operands and switches are appended to two separate
 * doubly linked lists in declaration order, each starting with zero flags and an empty value in
 * its type's form. shell_set_default converts a default into that form, cutting texts to the
 * type's limit. Its last argument sets has_default without changing the stored default.
 */
#include "shell/shell_table.h"

#include <gtest/gtest.h>

#include <string>

#include "owned_table.h"
#include "shell/shell_command_line.h"

namespace {

// The default or value in text form, formatted by the operand's type.
std::string formatted(const shell_operand& operand, const shell_value& value) {
  std::string out;
  shell_format_value(operand.type, value, out);
  return out;
}

// With false, has_default stays false, yet the default is stored in full while the value itself
// stays the empty text.
TEST(ShellTable, DeclaresOperandsInOrderWithFreshBuffers) {
  owned_table owner;
  shell_argument_table& table = owner.table;
  const char* names[] = {"artwork_order_file", "tech_file", "neutral_file", "artwork_terminal_file"};
  for (const char* name : names) {
    shell_operand* operand = shell_declare_operand(table, name, SHELL_LONG_TEXT);
    shell_set_default(*operand, std::string(name), false);
  }
  EXPECT_EQ(table.operands.count, 4);
  EXPECT_EQ(table.switches.count, 0);
  EXPECT_EQ(table.switches.head, nullptr);
  const shell_operand* operand = table.operands.head;
  for (const char* name : names) {
    ASSERT_NE(operand, nullptr);
    EXPECT_EQ(operand->name, name);
    EXPECT_EQ(operand->type, SHELL_LONG_TEXT);
    EXPECT_FALSE(operand->has_default);
    EXPECT_EQ(operand->flags, 0u);
    EXPECT_TRUE(operand->text.empty());
    EXPECT_EQ(std::get<std::string>(operand->value), "");
    EXPECT_EQ(std::get<std::string>(operand->default_value), name);
    operand = operand->next;
  }
  EXPECT_EQ(operand, nullptr);
  // Checks the backward links as well as the forward ones.
  EXPECT_EQ(table.operands.tail->prev->name, "neutral_file");
}

// A null expected means the given text cut to the type's limit, as derived below.
struct default_case {
  shell_value_type type;
  shell_value given;
  const char* expected;  // the default's text form after shell_set_default
};

TEST(ShellTable, SetDefaultStoresInTheTypesForm) {
  const std::string long_text(1300, 'n');
  // Numbers convert between int, double and float forms, and a short keeps its low 16 bits (70000
  // gives 4464). A real given to an int, a text given to a double and a number given to a text
  // each leave that type's zero or empty value.
  const default_case cases[] = {
      {SHELL_TEXT, std::string(100, 't'), nullptr},
      {SHELL_LONG_TEXT, long_text, nullptr},
      {SHELL_LONG_TEXT, std::string("name"), "name"},
      {SHELL_DOUBLE, 2.5, "2.500000"},
      {SHELL_DOUBLE, int32_t{3}, "3.000000"},
      {SHELL_FLOAT, 0.1, "0.100000"},
      {SHELL_DOUBLE, 0.25f, "0.250000"},  // a float default is a number like any other
      {SHELL_INT, int32_t{-12}, "-12"},
      {SHELL_SHORT, int32_t{70000}, "4464"},
      {SHELL_SHORT, int32_t{-1}, "-1"},
      {SHELL_INT, 2.5, "0"},  // a real does not become an integer default
      {SHELL_DOUBLE, std::string("7"), "0.000000"},
      {SHELL_TEXT, 1.0, ""},
      {9, std::string("x"), ""},  // an unknown type holds nothing
  };
  for (const default_case& c : cases) {
    owned_table owner;
    shell_argument_table& table = owner.table;
    shell_operand* operand = shell_declare_operand(table, "value", c.type);
    shell_set_default(*operand, c.given, true);
    EXPECT_TRUE(operand->has_default);
    // 100 't's are cut to 81 for SHELL_TEXT, and 1300 'n's to 1281 for SHELL_LONG_TEXT.
    std::string expected = c.expected != nullptr  ? std::string(c.expected)
                           : c.type == SHELL_TEXT ? std::string(81, 't')
                                                  : std::string(1281, 'n');
    EXPECT_EQ(formatted(*operand, operand->default_value), expected) << "type " << c.type;
  }
}

TEST(ShellTable, FloatDefaultIsStoredAs32Bits) {
  owned_table owner;
  shell_argument_table& table = owner.table;
  shell_operand* operand = shell_declare_operand(table, "ratio", SHELL_FLOAT);
  shell_set_default(*operand, 0.1, false);
  // 0.1 given as a double is stored as the float 0.1f, not the nearer double.
  EXPECT_EQ(std::get<float>(operand->default_value), 0.1f);
}

TEST(ShellTable, DeclaresSwitchesWithLabelsAndBuffers) {
  owned_table owner;
  shell_argument_table& table = owner.table;
  shell_switch* verbose = shell_declare_switch(table, "verbose", "", SHELL_NO_VALUE);
  shell_switch* scale = shell_declare_switch(table, "scale", "factor", SHELL_DOUBLE);
  // A switch of an unknown type, 12, still joins the list, but holds no value.
  shell_switch* odd = shell_declare_switch(table, "odd", "x", 12);
  EXPECT_EQ(table.switches.count, 3);
  EXPECT_EQ(table.operands.count, 0);
  EXPECT_EQ(table.switches.head, verbose);
  EXPECT_EQ(verbose->next, scale);
  EXPECT_EQ(table.switches.tail, odd);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(verbose->value));
  EXPECT_TRUE(std::holds_alternative<double>(scale->value));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(odd->value));
  EXPECT_EQ(scale->value_label, "factor");
  EXPECT_EQ(scale->flags, 0u);
}

}  // namespace
