/*
 * Builds and searches lists of owned texts. Each append makes a node with record_new, links it at
 * the tail with list_append and stores a copy of the text through string_field_set. Lookups walk
 * forward from any given node and compare while ignoring ASCII case, either whole texts or a
 * bounded prefix.
 */
#include "ground/string_list.h"

#include "ground/text.h"

void string_list_init(string_list& list) { list = string_list{}; }

string_list_node* string_list_append(string_list& list, std::string_view text) {
  string_list_node* node = record_new<string_list_node>();
  list_append(list, node);
  string_field_set(text, node->text);
  return node;
}

void string_list_free(string_list& list) { list_free(list); }

void string_list_copy(const string_list& source, string_list& target) {
  for (const string_list_node* node = source.head; node != nullptr; node = node->next) {
    string_list_append(target, node->text);
  }
}

string_list_node* string_list_find(string_list_node* first, std::string_view key) {
  for (string_list_node* node = first; node != nullptr; node = node->next) {
    if (text_iequal(node->text, key)) return node;
  }
  return nullptr;
}

string_list_node* string_list_find_n(string_list_node* first, std::string_view key, int16_t length) {
  // A zero or negative length compares nothing, so the first node matches.
  if (length < 0) length = 0;
  for (string_list_node* node = first; node != nullptr; node = node->next) {
    if (text_iequal_n(node->text, key, static_cast<std::size_t>(length))) return node;
  }
  return nullptr;
}
