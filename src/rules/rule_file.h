// The reading loop shared by the two rule files: open, note, register the symbols, then one
// statement at a time through the tokenizer until the end of the file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "input/design_file.h"
#include "input/token_symbols.h"
#include "input/tokenizer.h"
#include "rules/rule_parser.h"

/// The keywords of a reader's statement table (rows with a `keyword`), with ids from
/// rule_first_keyword up in the table's order: the order they are registered in.
template <class Statement, std::size_t count>
constexpr std::array<rule_keyword, count> rule_table_keywords(const Statement (&statements)[count]) {
  static_assert(rule_first_keyword + count <= rule_open_bracket, "keyword ids stay below the symbols'");
  std::array<rule_keyword, count> keywords{};
  for (std::size_t i = 0; i < count; ++i) {
    keywords[i] = {static_cast<token_id>(rule_first_keyword + i), statements[i].keyword};
  }
  return keywords;
}

/// The id of a keyword among the keywords; 0 when it is not there.
template <std::size_t count>
constexpr token_id rule_keyword_id(const std::array<rule_keyword, count>& keywords, std::string_view keyword) {
  for (const rule_keyword& row : keywords) {
    if (row.text == keyword) return row.id;
  }
  return 0;
}

/// The row of the statement table a keyword id stands for; none for a token of any other kind.
template <class Statement, std::size_t count>
const Statement* rule_table_statement(const Statement (&statements)[count], token_id id) {
  if (id < rule_first_keyword || id >= rule_first_keyword + count) return nullptr;
  return &statements[id - rule_first_keyword];
}

/// The parts of a rule file reader that the reading loop works on.
struct rule_file_parts {
  design_file& file;
  tokenizer& tokens;
  token_symbol_lists& symbols;
};

/// Opens the file and, if it opened, prints the reading note and registers the keywords and the
/// symbol set; false when there is nothing to read.
bool rule_file_begin(rule_file_parts parts, std::string_view path, int16_t mode, const char* note_format,
                     std::span<const rule_keyword> keywords);
/// Collects the next statement into `parts.tokens`: true if a statement (finished by ";" or cut
/// short by the end of the file) is there to hand on; `more` tells whether reading goes on.
bool rule_file_next_statement(rule_file_parts parts, bool& more);
/// Frees the symbol set and the tokens and closes the file.
void rule_file_end(rule_file_parts parts);

/// Reads a rule file statement by statement, handing each one's first token to `handle`, and
/// clearing the statement afterwards whatever the handler returned.
template <class Handler>
void rule_file_read(rule_file_parts parts, std::string_view path, int16_t mode, const char* note_format,
                    std::span<const rule_keyword> keywords, Handler&& handle) {
  if (rule_file_begin(parts, path, mode, note_format, keywords)) {
    bool more = true;
    while (more) {
      if (rule_file_next_statement(parts, more)) handle(parts.tokens.tokens);
      tokenizer_clear(parts.tokens);
    }
  }
  rule_file_end(parts);
}
