// The artwork order file reader: the stackup's layer definition attributes, each one artwork
// layer. Create statements open and close the stretches in which attributes count.
#include <array>

#include "ground/text.h"
#include "rules/artwork_order_file.h"
#include "rules/rule_file.h"
#include "rules/rule_parser.h"

namespace {
constexpr token_id attribute_id = rule_first_keyword;
constexpr token_id create_stackup_id = rule_first_keyword + 7;
constexpr const char* attribute_statement = "$$attribute";

/// ORDER: ids from 100; $$create_stackup (107) is the one create statement that lets attributes count.
constexpr std::array<rule_keyword, 9> artwork_order_keywords{
    rule_keyword{attribute_id, "$$attribute"},
    rule_keyword{rule_first_keyword + 1, "$$create_board"},
    rule_keyword{rule_first_keyword + 2, "$$create_component"},
    rule_keyword{rule_first_keyword + 3, "$$create_drawing"},
    rule_keyword{rule_first_keyword + 4, "$$create_generic_part"},
    rule_keyword{rule_first_keyword + 5, "$$create_panel"},
    rule_keyword{rule_first_keyword + 6, "$$create_pin"},
    rule_keyword{create_stackup_id, "$$create_stackup"},
    rule_keyword{rule_first_keyword + 8, "$$create_via"}};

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
                   token_id first = token_list_id(tokens, 0);
                   if (first == attribute_id) {
                     parse_attribute(reader, tokens, list);
                   } else if (first > attribute_id && first <= rule_first_keyword + 8) {
                     reader.skip_attributes = first != create_stackup_id;
                   }
                 });
}
