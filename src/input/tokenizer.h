// The tokenizer of the rule files: reads its stream line by line and cuts it into tokens, one
// statement at a time, driven entirely by the token symbol lists. Every token knows its line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "control/memory.h"
#include "input/stream_reader.h"
#include "input/token_symbols.h"
#include "util/intrusive_list.h"

/// One line of a rule file as read.
struct source_line {
  string_field text;            ///< the raw line, with its line feed when it has one (NULs dropped)
  std::size_t length = 0;       ///< characters of `text`
  std::size_t position = 0;     ///< index in `text` of the next character to scan
  uint32_t line_number = 0;     ///< 1-based physical line number in the file
  source_line* prev = nullptr;
  source_line* next = nullptr;
};

/// One token of a rule file.
struct token_symbol {
  uint32_t id = 0;              ///< id of the definition that matched; never 0
  string_field text;            ///< keywords in their registered form; strings with their delimiters
  source_line* line = nullptr;  ///< the line on which the token was completed
  token_symbol* prev = nullptr;
  token_symbol* next = nullptr;
};

struct tokenizer {
  stream_reader* stream = nullptr;        ///< read from; the rule reader's design file reader
  intrusive_list<source_line> lines;      ///< lines read since the last clear, in file order
  source_line* current_line = nullptr;    ///< the line being scanned
  uint32_t line_count = 0;                ///< lines read from the stream so far
  intrusive_list<token_symbol> tokens;    ///< tokens found since the last clear
};

void tokenizer_init(tokenizer& state);
/// Reads tokens until one with `stop_id` was appended (true) or the file ended (false).
bool tokenizer_read_until(tokenizer& state, const token_symbol_lists& lists, uint32_t stop_id);
/// Finds the next token and appends it to `tokens`; false at the end of the file.
bool tokenizer_next_token(tokenizer& state, const token_symbol_lists& lists);
/// Frees the tokens and the lines before the current one; the unread rest of the current line is
/// kept, so a statement after another's ";" on the same line is still read.
void tokenizer_clear(tokenizer& state);
/// Prints the line report of the line and then the message unchanged, both through message_error.
void source_line_report(const source_line& line, std::string_view message);
/// Prints "(%06d) %s" with the line's number and text (trailing CR and LF removed).
void source_line_print(const source_line& line);
