// The tokenizer of the rule files: reads its stream line by line and cuts it into tokens, one
// statement at a time, driven entirely by the token symbol lists. Every token knows its line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ground/memory.h"
#include "input/stream_reader.h"
#include "input/token_symbols.h"
#include "ground/intrusive_list.h"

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
  /// lines read since the last clear that tokens stand on, and the current line, in file order
  /// (a line left without a token, such as a blank or comment line, is freed once it is passed)
  intrusive_list<source_line> lines;
  source_line* current_line = nullptr;    ///< the line being scanned
  uint32_t line_count = 0;                ///< lines read from the stream so far
  intrusive_list<token_symbol> tokens;    ///< tokens found since the last clear
};

/// What tokenizer_next_line found.
enum tokenizer_line_status : int {
  tokenizer_line_more = 0,   ///< the current line still has characters to scan
  tokenizer_line_new = 1,    ///< a new line was read and is now the current line
  tokenizer_line_end = 2,    ///< the end of the file: nothing changed
};

/// No stream, no lines, no tokens, no current line, no line read yet.
void tokenizer_init(tokenizer& state);
/// Reads tokens until one with `stop_id` was appended (true) or the file ended (false).
bool tokenizer_read_until(tokenizer& state, const token_symbol_lists& lists, uint32_t stop_id);
/// Finds the next token and appends it to `tokens`; false at the end of the file.
bool tokenizer_next_token(tokenizer& state, const token_symbol_lists& lists);
/// Frees every token and every line; only a current line with characters left to scan stays, as
/// the one line, with its position, so a statement after another's ";" on the same line is read.
void tokenizer_clear(tokenizer& state);
/// Prints the line report of the line (its text without the CR and LF that end it) and then the
/// message unchanged, both through message_error.
void source_line_report(const source_line& line, std::string_view message);

/// Reads the next physical line of the stream into `out` (replacing it): every byte up to and
/// including its line feed, or up to the end of the file, NUL bytes dropped. False at the end.
bool tokenizer_read_line(tokenizer& state, std::string& out);
/// Reads a new current line unless the current one still has characters to scan.
tokenizer_line_status tokenizer_next_line(tokenizer& state);
/// Reports the current line, a caret under its scanning position and "Error: <message>!".
void tokenizer_report_error(const tokenizer& state, std::string_view message);
