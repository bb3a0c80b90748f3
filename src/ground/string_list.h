// The string list: an ordered list of owned texts with head, tail and count.
#pragma once

#include <cstdint>
#include <string_view>

#include "ground/intrusive_list.h"
#include "ground/memory.h"

/// One entry of a string list.
struct string_list_node {
  string_field text;  ///< the node's own copy of its text
  string_list_node* prev = nullptr;
  string_list_node* next = nullptr;
};

using string_list = intrusive_list<string_list_node>;

/// Makes a list record empty without releasing anything.
void string_list_init(string_list& list);
/// Appends a copy of the text at the tail and returns the new node.
string_list_node* string_list_append(string_list& list, std::string_view text);
/// Releases every node and leaves the list empty.
void string_list_free(string_list& list);
/// Appends a copy of every text of the source, in order, to the target.
void string_list_copy(const string_list& source, string_list& target);
/// First node from `first` on whose text equals the key ignoring case; null if none.
string_list_node* string_list_find(string_list_node* first, std::string_view key);
/// First node from `first` on whose first `length` characters equal the key's ignoring case
/// (stopping early at the end of either text, as a bounded case-insensitive compare does).
string_list_node* string_list_find_n(string_list_node* first, std::string_view key, int16_t length);
