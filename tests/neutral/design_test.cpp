#include "neutral/design.h"

#include <gtest/gtest.h>

#include <random>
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
  std::vector<std::string> names = {"", "_", "\x7f", "1", "\x11", "A1", "a\x11",
                                    std::string(40, 'p'), std::string(40, 'P') + "x"};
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
