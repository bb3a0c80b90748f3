// Helpers for the rule file tests: hand-built statements, rule files in a temporary folder,
// captured console output and one-line dumps of the layers read.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "../input/design_file_fixture.h"
#include "rules/artwork_layer.h"
#include "rules/physical_layer.h"
#include "rules/rule_parser.h"
#include "ground/text.h"

/// A statement built by hand: tokens separated by single blanks, all on one source line.
/// "[];,*():" are punctuation, "$$..." the keyword 100, "@..." a switch, quotes strings, a digit
/// or "-+." a number, anything else a name.
struct hand_statement {
  source_line line;
  intrusive_list<token_symbol> tokens;

  explicit hand_statement(std::string_view words, uint32_t line_number = 7) {
    line.text = std::string(words) + "\n";
    line.length = line.text.size();
    line.line_number = line_number;
    std::size_t at = 0;
    while (at < words.size()) {
      std::size_t end = words.find(' ', at);
      if (end == std::string_view::npos) end = words.size();
      add(words.substr(at, end - at));
      at = end + 1;
    }
  }
  hand_statement(const hand_statement&) = delete;
  hand_statement& operator=(const hand_statement&) = delete;
  ~hand_statement() { list_free(tokens); }

  /// Appends one token of the given text, its id found from its first character.
  void add(std::string_view text) {
    static constexpr std::string_view marks = "[];,*():";
    static constexpr uint32_t mark_ids[] = {200, 201, 202, 203, 204, 205, 206, 207};
    uint32_t id = rule_name;
    char c = text.empty() ? '\0' : text[0];
    if (text.size() == 1 && marks.find(c) != std::string_view::npos) {
      id = mark_ids[marks.find(c)];
    } else if (text.substr(0, 2) == "$$") {
      id = rule_first_keyword;
    } else if (c == '@') {
      id = rule_switch;
    } else if (c == '\'') {
      id = rule_single_quoted;
    } else if (c == '"') {
      id = rule_double_quoted;
    } else if (char_is_digit(c) || c == '-' || c == '+' || c == '.') {
      id = rule_number;
    }
    add(id, text);
  }
  void add(uint32_t id, std::string_view text) {
    token_symbol* token = record_new<token_symbol>();
    token->id = id;
    string_field_set(text, token->text);
    token->line = &line;
    list_append(tokens, token);
  }
  token_symbol* first() { return tokens.head; }
};

/// The text of the token under a cursor, or "<none>".
inline std::string cursor_text(const token_symbol* cursor) {
  return cursor == nullptr ? std::string("<none>") : cursor->text;
}

/// Everything the action printed on standard output.
inline std::string captured_console(const std::function<void()>& action) {
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  action();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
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
    text += std::to_string(layer->number) + " [" + joined(layer->names) + "] " +
            std::to_string(layer->physical_index) + "\n";
  }
  return text;
}
