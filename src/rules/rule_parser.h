// The rule statement parser shared by the tech file and the artwork order file: the symbol set
// both files register, the bracket checks and argument takers that walk one statement's tokens,
// their reporting forms, the wildcard matcher, and the reading loop around a file's handler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "ground/message.h"
#include "input/design_file.h"
#include "input/token_symbols.h"
#include "input/tokenizer.h"

/// Token ids of the rule files' symbol set. ORDER: rule_symbols_setup registers them in this order.
enum : token_id {
  rule_open_bracket = 200,    ///< "["
  rule_close_bracket = 201,   ///< "]"
  rule_semicolon = 202,       ///< ";": ends a statement
  rule_comma = 203,           ///< ","
  rule_star = 204,            ///< "*"
  rule_open_paren = 205,      ///< "("
  rule_close_paren = 206,     ///< ")"
  rule_colon = 207,           ///< ":"
  rule_name = 300,            ///< a letter, "$" or "_", then letters, digits, "$", "_", "."
  rule_switch = 301,          ///< "@" then letters, digits, "$", "_"
  rule_single_quoted = 302,   ///< '...' with its quotes
  rule_double_quoted = 303,   ///< "..." with its quotes; backslash escapes
  rule_number = 400,          ///< a digit, "-", "+" or ".", then digits and "-+.Ee"
  rule_line_comment = 500,    ///< "//" to the end of the line
  rule_block_comment = 501,   ///< "/*" to "*/"
  rule_marked_comment = 502,  ///< "//@" to "@//"
  rule_first_keyword = 100,   ///< each file's keywords take ids from here up
};

/// The result of every argument taker.
enum argument_status : int16_t {
  ARGUMENT_ABSENT = 1,         ///< a "," stands in its place, or the list is at its ")" or "]"
  ARGUMENT_END = 2,            ///< the statement's tokens ran out, before or right after it
  ARGUMENT_MALFORMED = 3,      ///< a token of the wrong kind, or not followed by ",", ")", "]"
  ARGUMENT_UNCONVERTIBLE = 4,  ///< a numeric argument whose text does not convert
  ARGUMENT_PRESENT = 5,        ///< taken and stored
};

/// Longest text the text taker keeps; the integer taker converts at most 78 characters.
constexpr std::size_t rule_text_limit = 4092;
constexpr std::size_t rule_integer_limit = 78;
/// Longest name, object name or numeric value a handler keeps.
constexpr std::size_t rule_name_limit = 83;
/// Longest logical layer name or attribute value a handler keeps.
constexpr std::size_t rule_long_text_limit = 1283;

/// One row of a rule file's keyword table.
struct rule_keyword {
  token_id id;
  std::string_view text;
};

/// Registers the symbol set of a rule file: the file's own keywords first, in table order, then
/// the punctuation, words, numbers and comments both files share.
void rule_symbols_setup(token_symbol_lists& lists, std::span<const rule_keyword> keywords);

/// The token under the cursor is the keyword and "(" follows; the cursor ends past the "(".
bool begin_arguments(token_cursor& cursor, token_id keyword_id);
/// The token under the cursor is ")" and ";" follows; the cursor ends past the ";".
bool end_arguments(token_cursor& cursor);
/// The token under the cursor is "["; the cursor ends past it.
bool begin_optional_list(token_cursor& cursor);
/// The token under the cursor is "]" and a token follows (past a "," another one must follow).
bool end_optional_list(token_cursor& cursor);

/// Takes one raw argument token; `out` stands on it, or past the statement's last token unless
/// a token was taken.
argument_status take_argument(token_cursor& cursor, token_cursor& out);
/// A name, switch or string, cut at 4092 characters, one pair of enclosing quotes removed.
argument_status take_text_argument(token_cursor& cursor, std::string& out);
/// A number, name, switch or string: at most 78 characters, quotes removed, read as "%d".
argument_status take_integer_argument(token_cursor& cursor, int32_t& out);
/// A name, switch, string or number, its text unchanged.
argument_status take_value_argument(token_cursor& cursor, std::string& out);
/// A switch, without its "@".
argument_status take_switch_argument(token_cursor& cursor, std::string& out);

/// Prints the line of the statement's first token and then the message, both as errors.
void rule_statement_report(const token_list& statement, std::string_view message);

// The reporting forms below cite the line of the first token of the cursor's statement.

/// begin_arguments, reporting "Invalid %s starting argument list" on failure.
bool expect_arguments_start(token_cursor& cursor, token_id keyword_id, const char* statement);
/// end_arguments, reporting "Invalid %s ending argument list" on failure.
bool expect_arguments_end(token_cursor& cursor, const char* statement);
/// begin_optional_list, reporting "Invalid %s starting optional argument list" on failure.
bool expect_optional_start(token_cursor& cursor, const char* statement);
/// end_optional_list, reporting "Invalid %s ending optional argument list" on failure.
bool expect_optional_end(token_cursor& cursor, const char* statement);

/// take_text_argument; a malformed argument, or a text longer than `limit`, is reported with the
/// label and gives false. `present`, when given, tells whether a text was stored.
bool read_text_argument(token_cursor& cursor, const char* statement, const char* label, std::size_t limit,
                        std::string& out, bool* present = nullptr);
/// take_integer_argument; malformed or unconvertible is reported with the label.
bool read_integer_argument(token_cursor& cursor, const char* statement, const char* label, int32_t& out);
/// take_value_argument; malformed or longer than `limit` is reported with the label.
bool read_value_argument(token_cursor& cursor, const char* statement, const char* label, std::size_t limit,
                         std::string& out, bool* present = nullptr);
/// An optional "@word" / "@noword" switch setting / clearing the flag; anything else is reported.
bool read_switch_option(token_cursor& cursor, const char* statement, const char* word, bool& flag);

/// Whether the text matches the pattern, each wildcard standing for any run of characters;
/// letter case is ignored and each segment is tried at its first occurrence only.
bool wildcard_match(std::string_view text, std::string_view pattern, std::string_view wildcard);
