// Reading a command line against the shell argument table: switches are taken out wherever they
// stand, the remaining words fill the operands in order, values are converted to their declared
// types, and operands the command line left out are asked for on the console.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "ground/string_list.h"
#include "shell/shell_table.h"

/// The command words after the program's own name, in order.
using shell_command_line = string_list;

/// Builds the command line from the process words, leaving out word 0 (the program's name).
void shell_build_command_line(shell_command_line& line, int count, const char* const* words);

/// Reads the command line against the table, prompting on `input` for missing operands. True if
/// every operand has a value; false on extra words, a command word that does not convert or is
/// too long, or the end of `input` at a prompt. The command line is released in every case.
bool shell_read_command_line(shell_argument_table& table, std::string_view command_name, shell_command_line& line,
                             std::FILE* input = stdin);

/// Offers the word at `word` to the switches. True if it was taken (with its value word, if the
/// switch takes one), `word` then standing after what was taken; false, `word` unchanged, if it
/// is to be read as an operand.
bool shell_read_switch(intrusive_list<shell_switch>& switches, string_list_node*& word);

/// Stores the text and its converted value; false (the error printed) if it does not convert or
/// is longer than the operand's text type allows.
bool shell_set_operand_value(shell_operand& operand, std::string_view text);
/// The same for a switch.
bool shell_set_switch_value(shell_switch& entry, std::string_view text);

/// Gives a missing operand its value, from its default or from a reply read from `input`. False
/// only when `input` ends before a reply was given (a line feed is printed then).
bool shell_prompt_operand(shell_operand& operand, std::FILE* input = stdin);

/// The text form of a value of the type: the text itself, "%lf" for reals, "%d" for integers.
void shell_format_value(shell_value_type type, const shell_value& value, std::string& out);

/// Prints the four lines of the usage listing.
void shell_print_usage(const shell_argument_table& table, std::string_view command_name);
