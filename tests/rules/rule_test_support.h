// Helpers for the rule file tests: hand-built statements, rule files in the scratch folder and
// one-line dumps of the layers read. The console is caught through support/console_sink.h.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "ground/text.h"
#include "rules/artwork_layer.h"
#include "rules/physical_layer.h"
#include "rules/rule_parser.h"
#include "support/console_sink.h"
#include "support/expected_reports.h"
#include "support/rule_symbol_set.h"
#include "support/scratch_files.h"

/// A statement built by hand: tokens separated by single blanks, all on one source line. A
/// "$$..." word is the keyword rule_first_keyword; any other token takes the id the rule files'
/// symbol set gives it: a whole punctuation mark, else the word or number form its first
/// character starts, else a name.
struct hand_statement {
  source_line line;
  source_line later_line;
  token_list tokens;

  explicit hand_statement(std::string_view words, uint32_t line_number = 7) {
    line.text = std::string(words) + "\n";
    line.length = line.text.size();
    line.line_number = line_number;
    add_words(words, line);
  }
  hand_statement(const hand_statement&) = delete;
  hand_statement& operator=(const hand_statement&) = delete;

  /// Appends the tokens of the words as standing on a later line of the given number.
  void add_later_line(std::string_view words, uint32_t line_number) {
    later_line.text = std::string(words) + "\n";
    later_line.length = later_line.text.size();
    later_line.line_number = line_number;
    add_words(words, later_line);
  }
  /// Appends one token of the given text, its id found as described above.
  void add(std::string_view text) { add(id_of(text), text); }
  void add(token_id id, std::string_view text) { token_list_append(tokens, id, text, line); }
  token_cursor first() const { return {&tokens, 0}; }

 private:
  static token_id id_of(std::string_view text) {
    static const rule_symbol_set symbols;
    const token_symbol_lists& lists = symbols.lists;
    if (text.substr(0, 2) == "$$") return rule_first_keyword;
    const punctuation_def* mark = punctuation_match(lists, text, 0);
    if (mark != nullptr && static_cast<std::size_t>(mark->length) == text.size()) return mark->id;
    if (text.empty()) return rule_name;
    for (const word_def* def = lists.words.head; def != nullptr; def = def->next) {
      if (word_def_first(*def, text[0])) return def->id;
    }
    for (const number_def* def = lists.numbers.head; def != nullptr; def = def->next) {
      if (number_def_first(*def, text[0])) return def->id;
    }
    return rule_name;
  }
  void add_words(std::string_view words, const source_line& on) {
    std::size_t at = 0;
    while (at < words.size()) {
      std::size_t end = words.find(' ', at);
      if (end == std::string_view::npos) end = words.size();
      std::string_view word = words.substr(at, end - at);
      token_list_append(tokens, id_of(word), word, on);
      at = end + 1;
    }
  }
};

/// The text of the token under a cursor, or "<none>" past the last one.
inline std::string cursor_text(const token_cursor& cursor) {
  return token_cursor_at_end(cursor) ? std::string("<none>") : std::string(token_cursor_text(cursor));
}

/// Writes the bytes to a new file in the test's temporary folder and returns its path.
inline std::string write_rule_file(std::string_view content) {
  return write_test_file(content, "quorbel_rules_", ".rules");
}

/// Replaces every "<path>" in the text by the path.
inline std::string with_path(std::string text, const std::string& path) {
  for (std::size_t at = text.find("<path>"); at != std::string::npos; at = text.find("<path>", at + path.size())) {
    text.replace(at, 6, path);
  }
  return text;
}

/// "name,name" of a string list.
inline std::string joined(const string_list& list) {
  std::string text;
  for (const string_list_node* node = list.head; node != nullptr; node = node->next) {
    if (node != list.head) text += ',';
    text += node->text;
  }
  return text;
}

/// One line per physical layer: "index name [logical,names]".
inline std::string dump_physical_layers(const physical_layer_list& list) {
  std::string text;
  for (const physical_layer* layer = list.head; layer != nullptr; layer = layer->next) {
    text += std::to_string(layer->index) + " " + layer->name + " [" + joined(layer->logical_names) + "]\n";
  }
  return text;
}

/// One line per artwork layer: "number [names] physical_index".
inline std::string dump_artwork_layers(const artwork_layer_list& list) {
  std::string text;
  for (const artwork_layer* layer = list.head; layer != nullptr; layer = layer->next) {
    text += std::to_string(layer->number) + " [" + joined(layer->names) + "] " + std::to_string(layer->physical_index) +
            "\n";
  }
  return text;
}
