// Plain lines are read from fields split in one pass, every other line through the field parser.
// Random neutral files, plain and not (quotes, commas, semicolons, continuations, odd white
// space, missing, extra, over-long and unconvertible fields), must give the same design and the
// same reports both ways.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "neutral/neutral_reader.h"
#include "support/console_sink.h"
#include "support/design_dump.h"
#include "support/scratch_files.h"

namespace {

/// The design and the console of reading the file, with plain lines split or not.
std::string read_both_ways(const std::string& path, bool split) {
  neutral_input input;
  input.split_plain_lines = split;
  neutral_design* design = create_neutral_design();
  std::string console = console_output([&] { read_neutral_file(input, path, open_read_text, *design); });
  std::string result = "units " + std::to_string(input.units_code) + "\n" + design_dump(*design) + console;
  neutral_design_free(design);
  return result;
}

struct line_maker {
  std::mt19937 random;

  bool one_in(uint32_t n) { return random() % n == 0; }
  template <class T>
  const T& pick(const std::vector<T>& from) {
    return from[random() % from.size()];
  }

  std::string keyword(const std::string& word) {
    std::string text = word.substr(0, 1 + random() % word.size());  // any abbreviation
    for (char& c : text) {
      if (one_in(2) && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return one_in(30) ? "X" + text : text;
  }
  std::string real() {
    static const std::vector<std::string> odd = {
        "+5", "0x1A", "1e3", "abc", "12abc", "-", ".", "1e400", "-0", "007.50", "99999999999999999999.5", "inf"};
    if (one_in(12)) return pick(odd);
    return std::to_string(static_cast<int>(random() % 200000) - 100000) +
           (one_in(2) ? "" : "." + std::to_string(random() % 1000));
  }
  std::string integer() {
    static const std::vector<std::string> odd = {"+3", "-", "x", "4.5", "2147483648", "-2147483648", "08", "1a"};
    return one_in(12) ? pick(odd) : std::to_string(static_cast<int>(random() % 400) - 200);
  }
  std::string name() {
    static const std::vector<std::string> odd = {
        "'a b'", "\"q\"", "a,b", "-x,", ";", "n;m", "'open", "\xc3\xa9t\xc3\xa9", "-", "-abc", "''"};
    if (one_in(15)) return pick(odd);
    if (one_in(40)) return std::string(80 + random() % 10, 'n');  // around the longest name
    static const std::vector<std::string> plain = {"PTH1_B", "smd12_j", "D2-9", "N247", "VDDIO", "1", "22"};
    return pick(plain);
  }
  std::string word() {
    static const std::vector<std::string> words = {"Thru", "SURF",   "blind",  "other",     "PIN",
                                                   "via",  "THRU",   "SEG",    "bur",       "none",
                                                   "TOP",  "BOTTOM", "CIRCLE", "rectangle", "sq"};
    return one_in(60) ? std::string(82, 'w') : pick(words);
  }

  std::string command_line() {
    std::vector<std::string> fields;
    switch (random() % 11) {
      case 0: fields = {keyword("NET"), name()}; break;
      case 1: fields = {keyword("N_PIN"), name(), real(), real(), name(), integer(), integer()}; break;
      case 2: fields = {keyword("N_VIA"), real(), real(), name(), integer(), integer()}; break;
      case 3: fields = {keyword("GEOM"), name()}; break;
      case 4: fields = {keyword("G_PIN"), name(), real(), real(), name(), word(), real()}; break;
      case 5: fields = {keyword("COMP"), name(), name(), name(), name(), real(), real(), integer(), integer()}; break;
      case 6:
        fields = {keyword("C_PIN"), name(), real(), real(), integer(), integer(), integer(), name(), name()};
        break;
      case 7: fields = {keyword("PAD"), word(), name(), word(), word(), word(), word(), word(), word()}; break;
      case 8: fields = {keyword("P_SHAPE"), name(), word(), word(), real(), real(), word(), real(), real()}; break;
      case 9: fields = {keyword("B_UNITS"), pick(std::vector<std::string>{"mils", "MM", "inch", "tmils", "x"})}; break;
      default: return one_in(2) ? "" : " \t ";
    }
    // Optional fields and missing ones, and now and then one too many.
    if (one_in(3)) fields.resize(1 + random() % fields.size());
    if (one_in(20)) fields.push_back(name());
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) line += one_in(25) ? (one_in(2) ? "," : "\t") : one_in(40) ? " \v " : " ";
      line += fields[i];
      // A continuation: the rest of the fields go on the next line.
      if (i + 1 < fields.size() && one_in(30)) line += " -\n ";
    }
    if (one_in(40)) line += " -";  // a continuation with nothing after it
    return line;
  }
};

}  // namespace

TEST(NeutralPlainLines, SplitAndParsedLinesReadAlike) {
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    line_maker maker{std::mt19937(seed)};
    std::string content = "NET first\nGEOM first\nCOMP a b c d\nPAD PIN first THRU none TOP BOTTOM\n";
    for (int i = 0; i < 1500; ++i) content += maker.command_line() + (maker.one_in(50) ? "\r\n" : "\n");
    std::string path = write_test_file(content);
    std::string split = read_both_ways(path, true);
    std::string parsed = read_both_ways(path, false);
    ASSERT_EQ(split, parsed) << "seed " << seed;
    // The files hold many reports and many records of each kind.
    EXPECT_GT(split.size(), 20000u);
  }
}
