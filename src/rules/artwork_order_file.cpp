// The artwork order file reader: the stackup's layer definition attributes, each one artwork
// layer. Create statements open and close the stretches in which attributes count; each statement
// is one row of the statement table, its keyword and the function that takes it.
#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>

#include "ground/text.h"
#include "rules/artwork_order_file.h"
#include "rules/rule_file.h"
#include "rules/rule_parser.h"

namespace {
constexpr const char* attribute_statement = "$$attribute";

/// One statement of the artwork order file: its keyword and the function that takes it (false
/// when it added nothing for a fault).
struct order_statement {
  std::string_view keyword;
  bool (*take)(artwork_order_reader&, const token_list&, artwork_layer_list&);
};

/// A stackup's create statement opens a stretch in which attributes count; its arguments are
/// not looked at.
bool open_stackup(artwork_order_reader& reader, const token_list&, artwork_layer_list&) {
  reader.skip_attributes = false;
  return true;
}

/// Every other create statement closes it.
bool close_stackup(artwork_order_reader& reader, const token_list&, artwork_layer_list&) {
  reader.skip_attributes = true;
  return true;
}

/// ORDER: the keywords are registered in this order, with ids from rule_first_keyword up.
constexpr order_statement order_statements[] = {
    {attribute_statement, parse_attribute},   {"$$create_board", close_stackup},
    {"$$create_component", close_stackup},    {"$$create_drawing", close_stackup},
    {"$$create_generic_part", close_stackup}, {"$$create_panel", close_stackup},
    {"$$create_pin", close_stackup},          {"$$create_stackup", open_stackup},
    {"$$create_via", close_stackup},
};
constexpr std::array<rule_keyword, std::size(order_statements)> artwork_order_keywords =
    rule_table_keywords(order_statements);
constexpr token_id attribute_id = rule_keyword_id(artwork_order_keywords, attribute_statement);
static_assert(attribute_id != 0, "the $$attribute statement has a row");

/// The optional "[ value, value, ... ]" list after the object name: checked, then dropped.
bool check_numeric_values(token_cursor& cursor) {
  if (token_cursor_id(cursor) != rule_open_bracket) return true;
  if (!expect_optional_start(cursor, attribute_statement)) return false;
  std::string value;
  while (!token_cursor_at_end(cursor) && token_cursor_id(cursor) != rule_close_bracket &&
         token_cursor_id(cursor) != rule_close_paren) {
    if (!read_value_argument(cursor, attribute_statement, "numeric value", rule_name_limit, value)) return false;
  }
  return expect_optional_end(cursor, attribute_statement);
}

/// Checks the whole statement; the attribute name and value are kept, the rest is dropped.
bool check_attribute(const token_list& tokens, std::string& name, std::string& value) {
  const char* statement = attribute_statement;
  bool mark = false;
  bool scale = false;
  std::string object;
  token_cursor cursor{&tokens, 0};
  return expect_arguments_start(cursor, attribute_id, statement) &&
         read_text_argument(cursor, statement, "attribute name", rule_name_limit, name) &&
         read_text_argument(cursor, statement, "attribute value", rule_long_text_limit, value) &&
         read_switch_option(cursor, statement, "mark", mark) && read_switch_option(cursor, statement, "scale", scale) &&
         read_text_argument(cursor, statement, "object name", rule_name_limit, object) &&
         check_numeric_values(cursor) && expect_arguments_end(cursor, statement);
}

/// Splits the value into layer names at blanks and commas; bracketed names are left out.
void split_layer_names(std::string_view value, string_list& names) {
  std::size_t position = 0;
  std::string name;
  for (;;) {
    std::size_t start = position;
    if (scan_fields(position, value, " ", {{&name, " ,"}}) == 0 || position == start) break;
    bool bracketed = !name.empty() && name.front() == '[' && name.back() == ']';
    if (!bracketed) string_list_append(names, name);
  }
}
}  // namespace

bool parse_attribute(artwork_order_reader& reader, const token_list& tokens, artwork_layer_list& list) {
  if (reader.skip_attributes) return true;
  std::string name;
  std::string value;
  if (!check_attribute(tokens, name, value)) return false;
  if (!wildcard_match(name, "ARTWORK_?*_LAYER_DEFINITION", "?*")) return true;
  // The layer number is the two characters right after "ARTWORK_".
  int32_t number = -1;
  if (!parse_int(std::string_view(name).substr(8, 2), number)) return false;
  artwork_layer* layer = artwork_layer_create();
  artwork_layer_append(list, layer);
  layer->number = number;
  split_layer_names(value, layer->names);
  return true;
}

std::span<const rule_keyword> artwork_order_keyword_table() { return artwork_order_keywords; }

void read_artwork_order_file(artwork_order_reader& reader, std::string_view path, int16_t mode,
                             artwork_layer_list& list) {
  // Attributes count only inside a stackup's section, so none count before the first one.
  reader.skip_attributes = true;
  rule_file_read({reader.file, reader.tokens, reader.symbols}, path, mode, "Reading: %s [From Read Artwork Order File]",
                 artwork_order_keywords, [&](const token_list& tokens) {
                   const order_statement* statement = rule_table_statement(order_statements, token_list_id(tokens, 0));
                   if (statement != nullptr) statement->take(reader, tokens, list);
                 });
}
