// The symbol set a rule file reader registers, made as the reader makes it (rule_symbols_setup
// with the artwork order file's keyword table), for the tests of the symbol lists, the tokenizer
// and the statement parser: they run against the real table, never a copy of it.
#pragma once

#include "input/token_symbols.h"
#include "rules/artwork_order_file.h"
#include "rules/rule_parser.h"

/// The artwork order file's symbol set; released with the object.
struct rule_symbol_set {
  token_symbol_lists lists;
  rule_symbol_set() {
    token_symbol_lists_init(lists);
    rule_symbols_setup(lists, artwork_order_keyword_table());
  }
  ~rule_symbol_set() { token_symbol_lists_free(lists); }
  rule_symbol_set(const rule_symbol_set&) = delete;
  rule_symbol_set& operator=(const rule_symbol_set&) = delete;
};
