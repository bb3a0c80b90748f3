// The symbol set the rule files register, behind two keywords of their own, for the tests of
// the symbol lists and the tokenizer.
#pragma once

#include <cstdint>
#include <utility>

#include "input/token_symbols.h"

/// Empties the lists and registers the rule-file set with the keywords $$attribute (100) and
/// $$define_physical_layer (101).
inline void register_rule_symbols(token_symbol_lists& lists) {
  constexpr uint8_t yes = 255;
  constexpr uint8_t no = 0;
  token_symbol_lists_init(lists);
  keyword_add(lists.keywords, 100, "$$attribute");
  keyword_add(lists.keywords, 101, "$$define_physical_layer");
  for (auto [id, text] : {std::pair<token_id, const char*>{200, "["}, {201, "]"}, {202, ";"}, {203, ","},
                          {204, "*"}, {205, "("}, {206, ")"}, {207, ":"}}) {
    punctuation_add(lists.punctuation, id, text);
  }
  word_def_add(lists.words, 300, no, 0, no, yes, "$_", yes, yes, "$_.");
  word_def_add(lists.words, 301, no, 0, no, no, "@", yes, yes, "$_");
  word_def_add(lists.words, 302, yes, 0, no, no, "'", no, no, "'");
  word_def_add(lists.words, 303, yes, '\\', no, no, "\"", no, no, "\"");
  number_def_add(lists.numbers, 400, yes, "-+.", yes, "-+.Ee");
  comment_def_add(lists.comments, 502, "//@", "@//");
  comment_def_add(lists.comments, 500, "//", "\n");
  comment_def_add(lists.comments, 501, "/*", "*/");
}
