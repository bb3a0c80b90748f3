// The tech file reader: one physical layer per $$define_physical_layer statement; each statement
// is one row of the statement table, its keyword and the function that takes it.
#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>

#include "rules/physical_rule_file.h"
#include "rules/rule_file.h"
#include "rules/rule_parser.h"

namespace {
constexpr const char* define_physical_layer = "$$define_physical_layer";

/// One statement of the tech file: its keyword and the function that takes it (false when it
/// added nothing for a fault).
struct tech_statement {
  std::string_view keyword;
  bool (*take)(physical_rule_reader&, const token_list&, physical_layer_list&);
};

/// ORDER: the keywords are registered in this order, with ids from rule_first_keyword up.
constexpr tech_statement tech_statements[] = {
    {define_physical_layer, parse_define_physical_layer},
};
constexpr std::array<rule_keyword, std::size(tech_statements)> physical_rule_keywords =
    rule_table_keywords(tech_statements);
constexpr token_id define_physical_layer_id = rule_keyword_id(physical_rule_keywords, define_physical_layer);
static_assert(define_physical_layer_id != 0, "the $$define_physical_layer statement has a row");
}  // namespace

bool parse_define_physical_layer(physical_rule_reader&, const token_list& tokens, physical_layer_list& list) {
  const char* statement = define_physical_layer;
  int32_t index = -1;
  std::string name;
  string_list logical_names;
  token_cursor cursor{&tokens, 0};
  bool sound = expect_arguments_start(cursor, define_physical_layer_id, statement) &&
               read_integer_argument(cursor, statement, "physical layer index", index) &&
               read_text_argument(cursor, statement, "physical layer name", rule_name_limit, name);
  std::string logical;
  while (sound && !token_cursor_at_end(cursor) && token_cursor_id(cursor) != rule_close_paren &&
         token_cursor_id(cursor) != rule_close_bracket) {
    bool present = false;
    sound = read_text_argument(cursor, statement, "logical layer name", rule_long_text_limit, logical, &present);
    // An empty argument (two commas in a row) stands for no name at all.
    if (sound && present) string_list_append(logical_names, logical);
  }
  sound = sound && expect_arguments_end(cursor, statement);
  if (sound) {
    physical_layer* layer = physical_layer_create();
    layer->index = index;
    string_field_set(name, layer->name);
    string_list_copy(logical_names, layer->logical_names);
    physical_layer_append(list, layer);
  }
  string_list_free(logical_names);
  return sound;
}

void read_physical_rule_file(physical_rule_reader& reader, std::string_view path, int16_t mode,
                             physical_layer_list& list) {
  rule_file_read({reader.file, reader.tokens, reader.symbols}, path, mode, "Reading: %s [From Read Physical Rule File]",
                 physical_rule_keywords, [&](const token_list& tokens) {
                   const tech_statement* statement = rule_table_statement(tech_statements, token_list_id(tokens, 0));
                   if (statement != nullptr) statement->take(reader, tokens, list);
                 });
}
