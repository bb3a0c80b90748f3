#include "rules/rule_file.h"

#include "ground/message.h"
#include "rules/rule_parser.h"

bool rule_file_begin(rule_file_parts parts, std::string_view path, int16_t mode, const char* note_format,
                     std::span<const rule_keyword> keywords) {
  design_file_init(parts.file);
  tokenizer_init(parts.tokens);
  token_symbol_lists_init(parts.symbols);
  design_file_set_path(parts.file, path);
  design_file_set_mode(parts.file, mode);
  design_file_set_continuation(parts.file, '-');
  design_file_open(parts.file);
  if (parts.file.stream == nullptr) return false;
  message_notef(note_format, parts.file.path.c_str());
  rule_symbols_setup(parts.symbols, keywords);
  parts.tokens.stream = &parts.file.reader;
  return true;
}

bool rule_file_next_statement(rule_file_parts parts, bool& more) {
  // A statement cut short by the end of the file is handed on too: lacking its ";" it fails
  // its handler's checks and is reported like any other malformed statement.
  more = tokenizer_read_until(parts.tokens, parts.symbols, rule_semicolon);
  return token_list_size(parts.tokens.tokens) != 0;
}

void rule_file_end(rule_file_parts parts) {
  token_symbol_lists_free(parts.symbols);
  tokenizer_clear(parts.tokens);
  design_file_close(parts.file);
}
