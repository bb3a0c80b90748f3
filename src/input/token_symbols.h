// Token symbol lists: the definitions that drive the tokenizer. Keywords, punctuation, word
// forms, number forms and comment forms, each in an ordered list; the first match in
// registration order wins.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ground/intrusive_list.h"
#include "ground/memory.h"

/// The id of a definition and of the tokens it gives: a small number that the reader registering
/// the definition chooses (the rule files use 100 to 502); 0 stands for no token. Sixteen bits
/// keep the record of a token small.
using token_id = uint16_t;

struct keyword_def {
  token_id id = 0;
  string_field text;
  int16_t length = 0;  ///< length of `text`
  keyword_def* prev = nullptr;
  keyword_def* next = nullptr;
};

struct punctuation_def {
  token_id id = 0;
  string_field text;
  int16_t length = 0;
  punctuation_def* prev = nullptr;
  punctuation_def* next = nullptr;
};

struct word_def {
  token_id id = 0;
  uint8_t delimited = 0;     ///< set: a string between delimiters; clear: a simple word
  char escape = 0;           ///< escape character inside a delimited string; 0 for none
  uint8_t first_digits = 0;  ///< a decimal digit may start the token
  uint8_t first_alpha = 0;   ///< a letter may start the token
  string_field first_chars;  ///< further characters that may start it (opening delimiters)
  uint8_t rest_digits = 0;   ///< a digit may continue the token
  uint8_t rest_alpha = 0;    ///< a letter may continue the token
  string_field rest_chars;   ///< further characters that may continue it (closing delimiters)
  std::bitset<256> first;    ///< every character that may start it, as the fields above say
  std::bitset<256> rest;     ///< every character that may continue it
  word_def* prev = nullptr;
  word_def* next = nullptr;
};

struct number_def {
  token_id id = 0;
  uint8_t first_digits = 0;
  string_field first_chars;
  uint8_t rest_digits = 0;
  string_field rest_chars;
  std::bitset<256> first;  ///< every character that may start it, as the fields above say
  std::bitset<256> rest;   ///< every character that may continue it
  number_def* prev = nullptr;
  number_def* next = nullptr;
};

struct comment_def {
  token_id id = 0;
  string_field start;
  int16_t start_length = 0;
  string_field end;  ///< a single line feed: the comment runs to the end of its line
  int16_t end_length = 0;
  comment_def* prev = nullptr;
  comment_def* next = nullptr;
};

/// A list of definitions matched by their texts, with the characters those texts may begin with
/// (in either case where the match ignores it): a place whose character begins none of them is
/// passed over at one look, without a walk of the list. The add operations keep it.
template <class T>
struct symbol_list : intrusive_list<T> {
  std::bitset<256> first;
};

struct token_symbol_lists {
  symbol_list<keyword_def> keywords;
  symbol_list<punctuation_def> punctuation;
  intrusive_list<word_def> words;
  intrusive_list<number_def> numbers;
  symbol_list<comment_def> comments;
};

/// Makes all five lists empty.
void token_symbol_lists_init(token_symbol_lists& lists);
/// Frees every definition of the five lists and leaves them empty.
void token_symbol_lists_free(token_symbol_lists& lists);
/// Make one list empty without freeing anything (before a kind is registered).
void keyword_list_init(symbol_list<keyword_def>& list);
void punctuation_list_init(symbol_list<punctuation_def>& list);
void word_list_init(intrusive_list<word_def>& list);
void number_list_init(intrusive_list<number_def>& list);
void comment_list_init(symbol_list<comment_def>& list);

/// The add operations append a new definition with its own copies of the texts and hand it back.
keyword_def* keyword_add(symbol_list<keyword_def>& list, token_id id, std::string_view text);
punctuation_def* punctuation_add(symbol_list<punctuation_def>& list, token_id id, std::string_view text);
word_def* word_def_add(intrusive_list<word_def>& list, token_id id, uint8_t delimited, char escape,
                       uint8_t first_digits, uint8_t first_alpha, std::string_view first_chars, uint8_t rest_digits,
                       uint8_t rest_alpha, std::string_view rest_chars);
number_def* number_def_add(intrusive_list<number_def>& list, token_id id, uint8_t first_digits,
                           std::string_view first_chars, uint8_t rest_digits, std::string_view rest_chars);
comment_def* comment_def_add(symbol_list<comment_def>& list, token_id id, std::string_view start,
                             std::string_view end);

/// The first punctuation definition whose text stands at `position` of `text` (exact case).
const punctuation_def* punctuation_match(const token_symbol_lists& lists, std::string_view text, std::size_t position);
/// The first keyword standing at `position` (ignoring case) followed by white space, the end of
/// the text or a punctuation symbol.
const keyword_def* keyword_match(const token_symbol_lists& lists, std::string_view text, std::size_t position);
/// The first comment definition whose start text stands at `position` (ignoring case).
const comment_def* comment_start_match(const token_symbol_lists& lists, std::string_view text, std::size_t position);
/// Whether the comment's end text stands at `position` (ignoring case).
bool comment_end_match(const comment_def& def, std::string_view text, std::size_t position);
/// Whether the character may start / continue a token of the word definition (for a delimited
/// string: whether it is an opening / closing delimiter). The NUL character never passes; bytes
/// above 127 are neither letters nor digits.
bool word_def_first(const word_def& def, char c);
bool word_def_rest(const word_def& def, char c);
bool number_def_first(const number_def& def, char c);
bool number_def_rest(const number_def& def, char c);
/// The length of the simple word standing at `position`: a first character, then every
/// character that may continue it; 0 when the definition does not apply there.
std::size_t word_def_scan(const word_def& def, std::string_view text, std::size_t position);
/// The length of the number standing at `position`; 0 when the definition does not apply there.
std::size_t number_def_scan(const number_def& def, std::string_view text, std::size_t position);
