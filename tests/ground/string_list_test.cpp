/*
 * Tests the doubly linked string list: appending, freeing, copying and the two case-insensitive
 * searches. texts_of reads a list back and also checks every back link, the tail and the count, so
 * a broken link fails where it is read.
 */
#include "ground/string_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Walks head to tail, expecting each node's prev to be the node visited before it, the walk to end
// on tail, and the node total to equal count. The texts are returned even when a check fails.
std::vector<std::string> texts_of(const string_list& list) {
  std::vector<std::string> texts;
  int visited = 0;
  const string_list_node* last = nullptr;
  for (const string_list_node* node = list.head; node != nullptr; node = node->next) {
    EXPECT_EQ(node->prev, last);
    texts.push_back(node->text);
    last = node;
    ++visited;
  }
  EXPECT_EQ(last, list.tail);
  EXPECT_EQ(visited, list.count);
  return texts;
}
}  // namespace

TEST(StringList, AppendKeepsOrderAndLinks) {
  string_list list;
  string_list_init(list);
  string_list_node* first = string_list_append(list, "TOP");
  EXPECT_EQ(list.head, first);
  EXPECT_EQ(list.tail, first);
  EXPECT_EQ(first->prev, nullptr);
  EXPECT_EQ(first->next, nullptr);
  EXPECT_EQ(list.count, 1);
  string_list_append(list, "");
  string_list_append(list, "BOTTOM");
  EXPECT_EQ(texts_of(list), (std::vector<std::string>{"TOP", "", "BOTTOM"}));
  string_list_free(list);
  EXPECT_EQ(list.head, nullptr);
  EXPECT_EQ(list.tail, nullptr);
  EXPECT_EQ(list.count, 0);
  string_list_free(list);  // freeing an empty list leaves it empty
  EXPECT_EQ(list.count, 0);
}

// This list never goes through string_list_init, so a default string_list must already be empty.
// Changing the buffer afterwards shows the node holds its own copy of the text.
TEST(StringList, AppendCopiesTheText) {
  string_list list;
  std::string buffer = "GND";
  string_list_append(list, buffer);
  buffer = "VCC";
  EXPECT_EQ(list.head->text, "GND");
  string_list_free(list);
}

TEST(StringList, CopyAppendsBehindExistingTexts) {
  string_list source;
  string_list target;
  // Copying an empty source adds nothing. The later copy puts A and B behind X rather than
  // replacing it, and the source keeps its texts.
  string_list_copy(source, target);
  EXPECT_EQ(target.count, 0);
  string_list_append(source, "A");
  string_list_append(source, "B");
  string_list_append(target, "X");
  string_list_copy(source, target);
  EXPECT_EQ(texts_of(target), (std::vector<std::string>{"X", "A", "B"}));
  EXPECT_EQ(texts_of(source), (std::vector<std::string>{"A", "B"}));
  string_list_free(source);
  string_list_free(target);
}

TEST(StringList, FindTakesTheFirstWholeMatchIgnoringCase) {
  string_list list;
  string_list_append(list, "gndx");
  string_list_node* gnd = string_list_append(list, "gnd");
  string_list_append(list, "GND");
  // gndx is not a whole match, so the first match ignoring case is gnd, not the later GND. A
  // prefix such as GN matches nothing.
  EXPECT_EQ(string_list_find(list.head, "GND"), gnd);
  EXPECT_EQ(string_list_find(list.head, "GN"), nullptr);
  EXPECT_EQ(string_list_find(nullptr, "GND"), nullptr);
  string_list_free(list);
}

TEST(StringList, FindNComparesLeadingCharacters) {
  string_list list;
  string_list_append(list, "SIGNAL");
  string_list_node* top = string_list_append(list, "signal_top");
  string_list_append(list, "SIGNAL_BOTTOM");
  // With n of 7, SIGNAL ends before SIGNAL_, so the first hit is signal_top.
  EXPECT_EQ(string_list_find_n(list.head, "SIGNAL_", 7), top);
  EXPECT_EQ(string_list_find_n(list.head, "POWER_", 6), nullptr);
  string_list_free(list);
}
