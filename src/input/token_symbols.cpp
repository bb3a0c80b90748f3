#include "input/token_symbols.h"

#include "ground/text.h"

namespace {
/// Texts of definitions are short; a length that does not fit the record's field is clamped, and
/// matching always goes by the text itself.
int16_t definition_length(std::string_view text) {
  return text.size() > 32767 ? int16_t{32767} : static_cast<int16_t>(text.size());
}

/// The text at `position` begins with `prefix`, ignoring case; an empty prefix never matches, so
/// no definition can give a token or a comment without moving forward.
bool istarts_at(std::string_view text, std::size_t position, std::string_view prefix) {
  if (prefix.empty() || position >= text.size()) return false;
  // Of the many definitions tried at each place, most differ in their first character already.
  if (char_upper(text[position]) != char_upper(prefix[0])) return false;
  return text_istarts_with(text.substr(position), prefix);
}

/// Marks the first character of a definition's text among the list's: for a match ignoring case,
/// every character that compares equal to it so (an ASCII letter in either case).
void mark_first(std::bitset<256>& first, std::string_view text, bool ignoring_case) {
  if (text.empty()) return;  // an empty text never matches
  char c = ignoring_case ? char_upper(text[0]) : text[0];
  first.set(static_cast<unsigned char>(c));
  if (ignoring_case && char_in_classes(c, char_class_upper)) first.set(static_cast<unsigned char>(c + 32));
}

/// Whether a definition of the list may begin at `position` of `text`.
bool may_begin(const std::bitset<256>& first, std::string_view text, std::size_t position) {
  return position < text.size() && first.test(static_cast<unsigned char>(text[position]));
}

/// The characters a word or number form takes: the ASCII digits and letters if asked, and those
/// of `chars`; never the NUL character. A character of a token is then tested at one look.
std::bitset<256> char_set_of(bool digits, bool alpha, std::string_view chars) {
  std::bitset<256> set;
  for (char c = '0'; digits && c <= '9'; ++c) set.set(static_cast<unsigned char>(c));
  for (char c = 'A'; alpha && c <= 'Z'; ++c) {
    set.set(static_cast<unsigned char>(c));
    set.set(static_cast<unsigned char>(c + 32));
  }
  for (char c : chars) set.set(static_cast<unsigned char>(c));
  set.reset(0);
  return set;
}
}  // namespace

void token_symbol_lists_init(token_symbol_lists& lists) {
  keyword_list_init(lists.keywords);
  punctuation_list_init(lists.punctuation);
  word_list_init(lists.words);
  number_list_init(lists.numbers);
  comment_list_init(lists.comments);
}

void token_symbol_lists_free(token_symbol_lists& lists) {
  list_free(lists.keywords);
  lists.keywords.first.reset();
  list_free(lists.punctuation);
  lists.punctuation.first.reset();
  list_free(lists.words);
  list_free(lists.numbers);
  list_free(lists.comments);
  lists.comments.first.reset();
}

void keyword_list_init(symbol_list<keyword_def>& list) { list = {}; }
void punctuation_list_init(symbol_list<punctuation_def>& list) { list = {}; }
void word_list_init(intrusive_list<word_def>& list) { list = {}; }
void number_list_init(intrusive_list<number_def>& list) { list = {}; }
void comment_list_init(symbol_list<comment_def>& list) { list = {}; }

keyword_def* keyword_add(symbol_list<keyword_def>& list, token_id id, std::string_view text) {
  keyword_def* def = record_new<keyword_def>();
  def->id = id;
  string_field_set(text, def->text);
  def->length = definition_length(text);
  list_append(list, def);
  mark_first(list.first, text, true);
  return def;
}

punctuation_def* punctuation_add(symbol_list<punctuation_def>& list, token_id id, std::string_view text) {
  punctuation_def* def = record_new<punctuation_def>();
  def->id = id;
  string_field_set(text, def->text);
  def->length = definition_length(text);
  list_append(list, def);
  mark_first(list.first, text, false);
  return def;
}

word_def* word_def_add(intrusive_list<word_def>& list, token_id id, uint8_t delimited, char escape,
                       uint8_t first_digits, uint8_t first_alpha, std::string_view first_chars, uint8_t rest_digits,
                       uint8_t rest_alpha, std::string_view rest_chars) {
  word_def* def = record_new<word_def>();
  def->id = id;
  def->delimited = delimited;
  def->escape = escape;
  def->first_digits = first_digits;
  def->first_alpha = first_alpha;
  string_field_set(first_chars, def->first_chars);
  def->rest_digits = rest_digits;
  def->rest_alpha = rest_alpha;
  string_field_set(rest_chars, def->rest_chars);
  def->first = char_set_of(first_digits != 0, first_alpha != 0, first_chars);
  def->rest = char_set_of(rest_digits != 0, rest_alpha != 0, rest_chars);
  list_append(list, def);
  return def;
}

number_def* number_def_add(intrusive_list<number_def>& list, token_id id, uint8_t first_digits,
                           std::string_view first_chars, uint8_t rest_digits, std::string_view rest_chars) {
  number_def* def = record_new<number_def>();
  def->id = id;
  def->first_digits = first_digits;
  string_field_set(first_chars, def->first_chars);
  def->rest_digits = rest_digits;
  string_field_set(rest_chars, def->rest_chars);
  def->first = char_set_of(first_digits != 0, false, first_chars);
  def->rest = char_set_of(rest_digits != 0, false, rest_chars);
  list_append(list, def);
  return def;
}

comment_def* comment_def_add(symbol_list<comment_def>& list, token_id id, std::string_view start,
                             std::string_view end) {
  comment_def* def = record_new<comment_def>();
  def->id = id;
  string_field_set(start, def->start);
  def->start_length = definition_length(start);
  string_field_set(end, def->end);
  def->end_length = definition_length(end);
  list_append(list, def);
  mark_first(list.first, start, true);
  return def;
}

const punctuation_def* punctuation_match(const token_symbol_lists& lists, std::string_view text, std::size_t position) {
  if (!may_begin(lists.punctuation.first, text, position)) return nullptr;
  std::string_view rest = text.substr(position);
  for (const punctuation_def* def = lists.punctuation.head; def != nullptr; def = def->next) {
    if (!def->text.empty() && rest.starts_with(def->text)) return def;
  }
  return nullptr;
}

const keyword_def* keyword_match(const token_symbol_lists& lists, std::string_view text, std::size_t position) {
  if (!may_begin(lists.keywords.first, text, position)) return nullptr;
  for (const keyword_def* def = lists.keywords.head; def != nullptr; def = def->next) {
    if (!istarts_at(text, position, def->text)) continue;
    std::size_t after = position + def->text.size();
    if (after == text.size() || char_is_space(text[after]) || punctuation_match(lists, text, after) != nullptr) {
      return def;
    }
  }
  return nullptr;
}

const comment_def* comment_start_match(const token_symbol_lists& lists, std::string_view text, std::size_t position) {
  if (!may_begin(lists.comments.first, text, position)) return nullptr;
  for (const comment_def* def = lists.comments.head; def != nullptr; def = def->next) {
    if (istarts_at(text, position, def->start)) return def;
  }
  return nullptr;
}

bool comment_end_match(const comment_def& def, std::string_view text, std::size_t position) {
  return istarts_at(text, position, def.end);
}

bool word_def_first(const word_def& def, char c) { return def.first.test(static_cast<unsigned char>(c)); }

bool word_def_rest(const word_def& def, char c) { return def.rest.test(static_cast<unsigned char>(c)); }

bool number_def_first(const number_def& def, char c) { return def.first.test(static_cast<unsigned char>(c)); }

bool number_def_rest(const number_def& def, char c) { return def.rest.test(static_cast<unsigned char>(c)); }

std::size_t word_def_scan(const word_def& def, std::string_view text, std::size_t position) {
  if (position >= text.size() || !word_def_first(def, text[position])) return 0;
  std::size_t end = position + 1;
  while (end < text.size() && word_def_rest(def, text[end])) ++end;
  return end - position;
}

std::size_t number_def_scan(const number_def& def, std::string_view text, std::size_t position) {
  if (position >= text.size() || !number_def_first(def, text[position])) return 0;
  std::size_t end = position + 1;
  while (end < text.size() && number_def_rest(def, text[end])) ++end;
  return end - position;
}
