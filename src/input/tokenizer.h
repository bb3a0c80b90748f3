// The tokenizer of the rule files: reads its stream line by line and cuts it into tokens, one
// statement at a time, driven entirely by the token symbol lists. Every token knows the number
// of its line; the line of a statement's first token is kept for reports on the statement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ground/intrusive_list.h"
#include "ground/memory.h"
#include "input/stream_reader.h"
#include "input/token_symbols.h"

/// One line of a rule file as read.
struct source_line {
  string_field text;         ///< the raw line, with its line feed when it has one (NULs dropped)
  std::size_t length = 0;    ///< characters of `text`
  std::size_t position = 0;  ///< index in `text` of the next character to scan
  uint32_t line_number = 0;  ///< 1-based physical line number in the file
  source_line* prev = nullptr;
  source_line* next = nullptr;
};

/// One token of a statement: a small fixed record, for a statement may hold millions of tokens of
/// one character each. Its text lies in the statement's `text`, from where the previous token's
/// text ends up to `end`. Packed: two bytes of padding would add a third to every record.
#pragma pack(push, 2)
struct token_symbol {
  uint32_t end;  ///< end of the token's text in token_list::text
  token_id id;   ///< id of the definition that matched; never 0
};
#pragma pack(pop)
static_assert(sizeof(token_symbol) == 6, "a token's record stays six bytes");

/// Where the tokens of one line begin: the tokens from `first` on, up to the `first` of the next
/// entry, were completed on the line numbered `line_number`.
struct token_line {
  uint32_t first = 0;
  uint32_t line_number = 0;
};

/// Records of a token list per block: the list grows a block at a time, moving nothing.
constexpr std::size_t token_block_size = 4096;

/// The tokens of one statement, in file order. Token texts and counts are measured in 32 bits: a
/// statement of more than 4 GiB of token text is treated as memory running out.
struct token_list {
  /// the tokens' texts back to back: keywords in their registered form, strings with their
  /// delimiters and with their escapes resolved
  std::string text;
  std::vector<std::unique_ptr<token_symbol[]>> blocks;  ///< the records, token_block_size a block
  std::size_t count = 0;                                ///< tokens in the list
  std::vector<token_line> lines;                        ///< one per line tokens were completed on
  const source_line* first_line = nullptr;              ///< the first token's line, which reports cite
};

/// A place in a statement's tokens: on a token, or past the last one.
struct token_cursor {
  const token_list* list = nullptr;
  std::size_t at = 0;  ///< index of the token under the cursor
};

struct tokenizer {
  stream_reader* stream = nullptr;  ///< read from; the rule reader's design file reader
  /// the line of the statement's first token and the current line, in file order: a line that
  /// no report can cite any more is freed once it is passed
  intrusive_list<source_line> lines;
  source_line* current_line = nullptr;  ///< the line being scanned
  uint32_t line_count = 0;              ///< lines read from the stream so far
  token_list tokens;                    ///< tokens found since the last clear
};

/// Number of tokens of the statement.
std::size_t token_list_size(const token_list& list);
/// Id of the token at the index.
token_id token_list_id(const token_list& list, std::size_t at);
/// Text of the token at the index; a view into the list, valid until a token is added.
std::string_view token_list_text(const token_list& list, std::size_t at);
/// Number of the line the token at the index was completed on.
uint32_t token_list_line_number(const token_list& list, std::size_t at);
/// Ends the token whose text has been appended to `list.text` since the last token ended; it
/// was completed on the line (the list's first line if it is the first token).
void token_list_close(token_list& list, token_id id, const source_line& line);
/// Appends a token of the text, completed on the line.
void token_list_append(token_list& list, token_id id, std::string_view text, const source_line& line);
/// Drops every token; the list is empty and cites no line. The buffers of an ordinary statement
/// are kept for the next one, those of a huge one given back.
void token_list_clear(token_list& list);

/// The cursor stands past the last token.
bool token_cursor_at_end(const token_cursor& cursor);
/// Id of the token under the cursor; 0, which no token has, past the last.
token_id token_cursor_id(const token_cursor& cursor);
/// Text of the token under the cursor (not past the last).
std::string_view token_cursor_text(const token_cursor& cursor);
/// Moves the cursor to the next token (or past the last).
void token_cursor_next(token_cursor& cursor);

/// What tokenizer_next_line found.
enum tokenizer_line_status : int {
  tokenizer_line_more = 0,  ///< the current line still has characters to scan
  tokenizer_line_new = 1,   ///< a new line was read and is now the current line
  tokenizer_line_end = 2,   ///< the end of the file: nothing changed
};

/// No stream, no lines, no tokens, no current line, no line read yet.
void tokenizer_init(tokenizer& state);
/// Reads tokens until one with `stop_id` was appended (true) or the file ended (false).
bool tokenizer_read_until(tokenizer& state, const token_symbol_lists& lists, token_id stop_id);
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
