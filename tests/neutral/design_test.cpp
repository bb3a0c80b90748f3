#include "neutral/design.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ground/text.h"

namespace {

/// The answer find_pad must give: the first pad of the list whose name equals ignoring case.
const pad* first_pad_by_walk(const neutral_design& design, std::string_view name) {
  for (const pad* entry = design.pads.head; entry != nullptr; entry = entry->next) {
    if (text_iequal(entry->name, name)) return entry;
  }
  return nullptr;
}

pad* add_pad(neutral_design& design, std::string_view name) {
  pad* entry = neutral_design_new<pad>(design);
  entry->name.assign(name);
  neutral_design_append_pad(design, entry);
  return entry;
}

}  // namespace

TEST(PadIndex, FindsTheFirstPadOfEveryNameAsAWalkWould) {
  // Thousands of pads with repeated names in other cases, names whose bytes differ only in bit
  // 5 without being letters ("_" and DEL, "1" and 0x11), the empty name and long names; looked
  // up with every name, with every name in another case and with names that no pad has.
  neutral_design* design = create_neutral_design();
  std::mt19937 random(11);
  std::vector<std::string> names = {
      "", "_", "\x7f", "1", "\x11", "A1", "a\x11", std::string(40, 'p'), std::string(40, 'P') + "x"};
  for (int i = 0; i < 5000; ++i) {
    std::string name = (random() % 2 ? "smd" : "PTH") + std::to_string(random() % 3000);
    if (random() % 3 == 0) name += "_" + std::string(random() % 20, 'q');
    names.push_back(name);
    if (i % 7 == 0) names.push_back(text_upper(name));  // the same name again, in capitals
  }
  for (const std::string& name : names) add_pad(*design, name);
  std::vector<std::string> asked = names;
  for (const std::string& name : names) {
    asked.push_back(text_upper(name));
    asked.push_back(name + "!");
    asked.push_back("?" + name);
  }
  for (const std::string& name : asked) {
    ASSERT_EQ(find_pad(*design, name), first_pad_by_walk(*design, name)) << '[' << name << ']';
  }
  neutral_design_free(design);
}

TEST(PadIndex, AnEmptyDesignHasNoPad) {
  neutral_design* design = create_neutral_design();
  EXPECT_EQ(find_pad(*design, ""), nullptr);
  EXPECT_EQ(find_pad(*design, "PTH1"), nullptr);
  neutral_design_free(design);
}

TEST(PadIndex, CaseFoldedNamesHashAlike) {
  EXPECT_EQ(pad_name_hash("smd4775_r"), pad_name_hash("SMD4775_R"));
  EXPECT_EQ(pad_name_hash("a-much-longer-pad-name"), pad_name_hash("A-MUCH-LONGER-PAD-NAME"));
  EXPECT_NE(pad_name_hash("SMD4775_R"), pad_name_hash("SMD4775_S"));
  EXPECT_NE(pad_name_hash("PAD"), pad_name_hash(std::string_view("PAD\0", 4)));  // a length of its own
}

TEST(PadIndex, OnlyLettersLoseTheirCase) {
  // Pairs of names whose bytes differ in bit 5 alone: equal hashes for letters only. Every other
  // pair must hash apart, or names built from such bytes all meet on one place of the index.
  struct hash_case {
    std::string a;
    std::string b;
    bool alike;
  };
  const hash_case cases[] = {
      {"pad_q", "PAD_Q", true},
      {"Zz09_x", "zZ09_X", true},
      {std::string(40, 'p') + "@", std::string(40, 'P') + "@", true},
      {"[", "{", false},
      {"[[[[[[[[[[[[[[[[", "{{{{{{{{{{{{{{{{", false},
      {"[{[{[{[{", "{[{[{[{[", false},
      {"@pad", "`pad", false},
      {"a\\b", "a|b", false},
      {"pin]", "pin}", false},
      {"^", "~", false},
      {"_", "\x7f", false},
      {"0123456789", "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19", false},
      {"pad 1",
       std::string("pad\0"
                   "1",
                   5),
       false},
      {"\xC1", "\xE1", false},  // bytes above 127 have no case
      {"long name of a pad with [brackets]", "long name of a pad with {brackets}", false},
  };
  for (const hash_case& c : cases) {
    EXPECT_EQ(pad_name_hash(c.a) == pad_name_hash(c.b), c.alike) << '[' << c.a << "] [" << c.b << ']';
  }
}

/// Names of 16 characters, each "[" or "{" as the bits of the number say.
std::string bracket_name(uint32_t number) {
  std::string name(16, '[');
  for (int bit = 0; bit < 16; ++bit) {
    if ((number >> bit) & 1) name[static_cast<std::size_t>(bit)] = '{';
  }
  return name;
}

TEST(PadIndex, NamesBuiltToCollideSpreadOverTheIndex) {
  // 65,536 pads whose names differ only in bytes that case folding must leave alone. Each is
  // found again, in either case of its letters ("PAD" before the brackets), and the runs of
  // taken places the lookups walk stay short: a hash that met on one place would make one run
  // of 65,536 places.
  neutral_design* design = create_neutral_design();
  std::vector<pad*> pads;
  for (uint32_t i = 0; i < (1u << 16); ++i) pads.push_back(add_pad(*design, "Pad" + bracket_name(i)));
  for (uint32_t i = 0; i < (1u << 16); ++i) {
    ASSERT_EQ(find_pad(*design, (i % 2 ? "PAD" : "pad") + bracket_name(i)), pads[i]) << i;
  }
  EXPECT_EQ(find_pad(*design, "Pad" + bracket_name(0) + "["), nullptr);
  std::size_t longest_run = 0;
  std::size_t run = 0;
  const std::vector<pad_index_slot>& slots = design->pads_by_name.slots;
  for (std::size_t at = 0; at < 2 * slots.size(); ++at) {  // twice round: a run may wrap
    run = slots[at % slots.size()].entry != nullptr ? run + 1 : 0;
    longest_run = std::max(longest_run, run);
  }
  EXPECT_EQ(design->pads_by_name.used, std::size_t{1} << 16);
  // At most half full, a table with a well spread hash has runs of some tens of places.
  EXPECT_LT(longest_run, 400u);
  neutral_design_free(design);
}

TEST(LongNames, EqualLongTextsShareOneCopyInTheArena) {
  // Thousands of names: short ones (kept inside their field), long ones repeated, long ones that
  // differ only in case or in their last character. Each field keeps its text; equal long texts
  // show one block, unequal ones never do, and a copy or a new text of a field owns its own.
  neutral_design* design = create_neutral_design();
  std::vector<std::string> texts;
  for (int i = 0; i < 3000; ++i) {
    std::string base = "FOOTPRINT__" + std::to_string(i % 700);
    switch (i % 5) {
      case 0: texts.push_back(std::to_string(i)); break;                        // short
      case 1: texts.push_back(base); break;                                     // long, repeated
      case 2: texts.push_back(base + "_x"); break;                              // long, differs at the end
      case 3: texts.push_back("footprint__" + std::to_string(i % 700)); break;  // in other case
      default: texts.push_back(std::string(11, 'z')); break;                    // the longest short text
    }
  }
  std::vector<comp*> parts;
  for (const std::string& text : texts) {
    comp* part = neutral_design_new<comp>(*design);
    neutral_design_set_name(*design, part->second_name, text);
    list_append(design->comps, part);
    parts.push_back(part);
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const name_field& field = parts[i]->second_name;
    ASSERT_EQ(field.view(), texts[i]) << i;
    ASSERT_EQ(field.c_str()[field.size()], '\0') << i;
    EXPECT_EQ(field.is_long(), texts[i].size() > 11) << i;
    EXPECT_FALSE(field.owns_block()) << i;
    for (std::size_t j = 0; j < i && field.is_long(); j += 97) {
      const name_field& other = parts[j]->second_name;
      if (!other.is_long()) continue;
      EXPECT_EQ(field.data() == other.data(), texts[i] == texts[j]) << i << " " << j;
    }
  }
  // Each long text is kept once.
  std::set<std::string> long_texts;
  for (const std::string& text : texts) {
    if (text.size() > 11) long_texts.insert(text);
  }
  EXPECT_EQ(design->long_names.used, long_texts.size());
  EXPECT_LT(long_texts.size(), texts.size() / 2);
  name_field copy(parts[1]->second_name);
  EXPECT_TRUE(copy.owns_block());
  EXPECT_NE(copy.data(), parts[1]->second_name.data());
  ASSERT_EQ(parts[701]->second_name.data(), parts[1]->second_name.data());
  parts[701]->second_name.assign("changed");  // parts[1] showed the same block and keeps its text
  EXPECT_EQ(parts[701]->second_name, "changed");
  EXPECT_EQ(parts[1]->second_name, texts[1]);
  parts[1401]->second_name.assign(std::string(30, 'n'));
  EXPECT_TRUE(parts[1401]->second_name.owns_block());
  EXPECT_EQ(parts[1]->second_name, texts[1]);
  neutral_design_free(design);
}

TEST(LongNames, AnUnsharedTextGetsACopyOfItsOwnBesideTheSharedOnes) {
  // Names of one record alone (as a board reading keeps a component's, a net's or a net pin's):
  // each field keeps its text, a long one in a block of the design that no other field shows,
  // even one equal to a shared text or to another unshared one; the shared ones stay shared.
  neutral_design* design = create_neutral_design();
  const std::string shared = "SHARED_FOOTPRINT_NAME";
  const std::string texts[] = {
      "U1", std::string(11, 'u'), "TOP-BLOCK_07-LANE_3-U12", shared, shared, "TOP-BLOCK_07-LANE_3-U12", ""};
  std::vector<comp*> parts;
  for (const std::string& text : texts) {
    comp* part = neutral_design_new_named<comp>(*design);
    neutral_design_set_unshared_name(*design, part->name, text);
    neutral_design_set_name(*design, part->second_name, shared);
    list_append(design->comps, part);
    parts.push_back(part);
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const name_field& field = parts[i]->name;
    EXPECT_EQ(field.view(), texts[i]) << i;
    EXPECT_EQ(field.c_str()[field.size()], '\0') << i;
    EXPECT_EQ(field.is_long(), texts[i].size() > 11) << i;
    EXPECT_FALSE(field.owns_block()) << i;  // the design keeps the block: the record owns nothing
    EXPECT_EQ(parts[i]->second_name.data(), parts[0]->second_name.data()) << i;
    if (!field.is_long()) continue;
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(field.data(), parts[j]->name.data()) << i << " " << j;
    EXPECT_NE(field.data(), parts[i]->second_name.data()) << i;
  }
  EXPECT_EQ(design->long_names.used, 1u);  // only the shared text went into the index
  EXPECT_FALSE(design->records_may_own_names);
  neutral_design_free(design);
}
