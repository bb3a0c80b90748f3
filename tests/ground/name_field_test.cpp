#include "ground/name_field.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

TEST(NameField, KeepsEveryLengthWhole) {
  // Around the largest text kept inside the field, and far beyond it.
  for (std::size_t size : {0u, 1u, 10u, 11u, 12u, 13u, 100u, 70000u}) {
    std::string text;
    for (std::size_t i = 0; i < size; ++i) text += static_cast<char>('a' + i % 26);
    name_field field(text);
    EXPECT_EQ(field.size(), size);
    EXPECT_EQ(field.empty(), size == 0);
    EXPECT_EQ(field.view(), text);
    EXPECT_EQ(std::strlen(field.c_str()), size);  // terminated right after the text
    EXPECT_EQ(field.is_long(), size > 11);
  }
}

TEST(NameField, CopiesAndMovesOwnTheirText) {
  std::string long_text(40, 'L');
  for (const std::string& text : {std::string("PTH1_B"), long_text}) {
    name_field original(text);
    name_field copy(original);
    name_field assigned;
    assigned = original;
    original.assign("other");  // the copies keep their own text
    EXPECT_EQ(copy, text);
    EXPECT_EQ(assigned, text);
    name_field moved(std::move(copy));
    EXPECT_EQ(moved, text);
    EXPECT_TRUE(copy.empty());
    assigned = std::move(moved);
    EXPECT_EQ(assigned, text);
  }
}

TEST(NameField, ShowsAHeldBlockWithoutOwningIt) {
  // Two fields show one block; moves keep showing it, copies and new texts own their own, and
  // taking a part of the held text is safe. The block outlives them and is freed here.
  for (const std::string& text : {std::string(), std::string("x"), std::string(12, 'h'), std::string(300, 'H')}) {
    auto block = std::make_unique<uint64_t[]>((name_field::held_block_size(text.size()) + 7) / 8);
    char* bytes = reinterpret_cast<char*>(block.get());
    name_field::write_held_block(bytes, text);
    EXPECT_EQ(name_field::held_text(bytes), text);
    name_field first(std::string(20, 'o'));  // an owned block, freed when the field holds
    name_field second;
    first.hold(bytes);
    second.hold(bytes);
    for (const name_field* field : {&first, &second}) {
      EXPECT_EQ(field->view(), text);
      EXPECT_EQ(field->size(), text.size());
      EXPECT_EQ(field->c_str()[text.size()], '\0');
      EXPECT_TRUE(field->is_long());
      EXPECT_FALSE(field->owns_block());
      EXPECT_EQ(field->data(), bytes + 8);
    }
    name_field moved(std::move(second));
    EXPECT_EQ(moved.data(), bytes + 8);
    name_field copy(first);
    EXPECT_EQ(copy, text);
    EXPECT_EQ(copy.owns_block(), text.size() > 11);
    first.assign(first.view().substr(text.size() / 2));
    EXPECT_EQ(first, text.substr(text.size() / 2));
    EXPECT_EQ(name_field::held_text(bytes), text);  // the block is left as it was
    moved = name_field("short");
    EXPECT_EQ(moved, "short");
    EXPECT_EQ(name_field::held_text(bytes), text);
  }
}

TEST(NameField, TakesItsOwnTextAndJoinsWithStrings) {
  name_field field(std::string(30, 'x') + "tail");
  field.assign(field.view().substr(26));  // a part of its own long text
  EXPECT_EQ(field, "xxxxtail");
  field.assign(field.view().substr(4));  // and of its own short text
  EXPECT_EQ(field, "tail");
  string_field_set("N247177", field);
  EXPECT_EQ("net [" + field + "]", "net [N247177]");
  std::string prefix = "[";
  EXPECT_EQ(prefix + field, "[N247177");
  string_field_empty(field);
  EXPECT_EQ(field.view(), "");
}
