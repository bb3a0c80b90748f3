// The field source hands out the fields of a line split in one pass when the line is plain, and
// through the field parser otherwise. Whatever the forms asked for and wherever a field fails,
// both ways must give the same answers, the same values and the same console; and a plain line
// must really be read from its split fields until one of them fails.
#include "neutral/field_source.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "../input/design_file_fixture.h"
#include "support/console_sink.h"
#include "support/expected_reports.h"

namespace {

const char* const context = "Parsing TEST command [From Read Neutral File]";

struct taken {
  std::string answers;  ///< one entry per form asked for: its value or "fail", and the rest-blank answers
  std::string console;
  std::string split;  ///< "s" while the line is still read from split fields, "p" once it is parsed
};

/// Reads the keyword of the file's first line, then asks the source for the forms one after
/// another, going on after a failure: n name, u name without limit, w word, r real, i integer,
/// b whether the rest is blank.
taken take_forms(const std::string& content, const std::string& forms, bool split_plain_lines) {
  design_file file;
  open_test_line(file, content);
  field_source source;
  field_source_init(source, file, split_plain_lines);
  taken result;
  result.console = console_output([&] {
    std::string_view keyword;
    EXPECT_TRUE(field_source_begin_line(source, keyword, context));
    field_source_begin_command(source, context);
    for (char form : forms) {
      result.split += source.split ? 's' : 'p';
      field_text name;
      double real = 0.0;
      int32_t integer = 0;
      bool ok = false;
      std::string value;
      switch (form) {
        case 'n':
          ok = field_source_name(source, name);
          value = name.text;
          break;
        case 'u':
          ok = field_source_name(source, name, value_unlimited);
          value = name.text;
          break;
        case 'w':
          ok = field_source_word(source, name);
          value = name.text;
          break;
        case 'r': {
          ok = field_source_real(source, real);
          char text[32];
          std::snprintf(text, sizeof text, "%g", real);
          value = text;
          break;
        }
        case 'i':
          ok = field_source_integer(source, integer);
          value = std::to_string(integer);
          break;
        case 'b':
          ok = true;
          value = field_source_rest_blank(source) ? "blank" : "more";
          break;
        default: ADD_FAILURE() << "no form " << form;
      }
      result.answers += (ok ? value : std::string("fail")) + "|";
    }
    result.split += source.split ? 's' : 'p';
  });
  design_file_close(file);
  return result;
}

/// The three-line report of the field parser, caret under the column.
std::string report(const std::string& line, std::size_t caret) {
  return expected_field_report(1, line, caret, "Error: " + std::string(context) + "!");
}

struct source_case {
  const char* label;
  std::string line;
  std::string forms;
  std::string answers;
  std::string console;
  std::string split;  ///< split states, before each form and after the last, when split_plain_lines
};

TEST(FieldSource, SplitAndParsedLinesGiveTheSameFields) {
  const std::string n84(84, 'n');
  const std::string w82(82, 'w');
  const std::string twelve = "K 1 2 3 4 5 6 7 8 9 10 11 12";
  const source_case cases[] = {
      {"a whole plain line", "N_PIN a 1.5 -2 b 3", "nrrnib", "a|1.5|-2|b|3|blank|", "", "sssssss"},
      {"blanks and tabs between fields", "N_PIN \t a  \t1\t\t2 b 3 \t ", "nrrnib", "a|1|2|b|3|blank|", "", "sssssss"},
      {"an optional field present", "N_PIN a 1 2 b 3 4", "nrrnibi", "a|1|2|b|3|more|4|", "", "ssssssss"},
      {"a missing field: the caret at the end of the line", "N_PIN a 1", "nrr", "a|1|fail|", report("N_PIN a 1", 9),
       "sssp"},
      {"a missing field after trailing blanks", "N_PIN a 1  \t", "nrr", "a|1|fail|", report("N_PIN a 1  \t", 12),
       "sssp"},
      {"nothing behind the keyword", "NET", "n", "fail|", report("NET", 3), "sp"},
      {"a real that does not convert", "N_PIN a 1 x b 3", "nrrnib", "a|1|fail|b|3|blank|",
       report("N_PIN a 1 x b 3", 10), "ssspppp"},
      {"an integer that does not convert", "C_PIN 1 0 0 1.5 y 0 P A", "nrriiinu", "1|0|0|1|fail|0|P|A|",
       report("C_PIN 1 0 0 1.5 y 0 P A", 16), "ssssspppp"},
      {"numbers taken as far as they go", "X 12abc 3e 0x1A", "iir", "12|3|26|", "", "ssss"},
      {"a name of 84 characters", "GEOM  " + n84 + " next", "nn", "fail|next|", report("GEOM  " + n84 + " next", 6),
       "spp"},
      {"a name of 83 characters", "GEOM " + n84.substr(1), "nb", n84.substr(1) + "|blank|", "", "sss"},
      {"a name without limit", "NET " + n84 + n84, "u", n84 + n84 + "|", "", "ss"},
      {"a word of 82 characters", "PAD " + w82 + " x", "ww", "fail|x|", report("PAD " + w82 + " x", 4), "spp"},
      {"a word of 81 characters", "PAD " + w82.substr(1), "w", w82.substr(1) + "|", "", "ss"},
      {"a quoted name: the line is parsed", "NET 'a b' c", "nn", "a b|c|", "", "ppp"},
      {"a comma: the line is parsed", "NET a,b", "nn", "a|b|", "", "ppp"},
      {"a semicolon: the line is parsed", "NET a;b", "nn", "a|;|", "", "ppp"},
      {"a vertical tab: the line is parsed (it ends a value, and no gap skips it)", "NET a \v b", "nn", "a||", "",
       "ppp"},
      {"a continuation: the line is parsed", "NET a -", "nn", "fail|fail|", report("NET a -", 4) + report("NET a -", 6),
       "ppp"},
      {"a dash inside the line is a field", "N_PIN - 1 2 -b 3", "nrrni", "-|1|2|-b|3|", "", "ssssss"},
      {"twelve fields are split", twelve, "iiiiiiiiiiiib", "1|2|3|4|5|6|7|8|9|10|11|12|blank|", "", "ssssssssssssss"},
      {"thirteen fields are parsed", twelve + " 13", "iiiiiiiiiiiiib", "1|2|3|4|5|6|7|8|9|10|11|12|13|blank|", "",
       "ppppppppppppppp"},
      {"a field missing from a parsed line", "NET 'a'", "nn", "a|fail|", report("NET 'a'", 7), "ppp"},
      {"a blank at the last byte of the first 64", "K " + std::string(61, 'a') + " b", "uu",
       std::string(61, 'a') + "|b|", "", "sss"},
      {"a blank at the first byte of the next 64", "K " + std::string(62, 'a') + " b", "uu",
       std::string(62, 'a') + "|b|", "", "sss"},
      {"a field across two windows of 64", "K\t" + std::string(100, 'a') + "\t" + std::string(30, 'b'), "uub",
       std::string(100, 'a') + "|" + std::string(30, 'b') + "|blank|", "", "ssss"},
      {"a quote past the first 64 bytes", "K " + std::string(70, 'a') + " 'b'", "uu", std::string(70, 'a') + "|b|", "",
       "ppp"},
  };
  for (const source_case& c : cases) {
    taken split = take_forms(c.line + "\n", c.forms, true);
    taken parsed = take_forms(c.line + "\n", c.forms, false);
    EXPECT_EQ(split.answers, c.answers) << c.label;
    EXPECT_EQ(split.console, c.console) << c.label;
    EXPECT_EQ(split.split, c.split) << c.label;
    EXPECT_EQ(parsed.answers, split.answers) << c.label;
    EXPECT_EQ(parsed.console, split.console) << c.label;
    EXPECT_EQ(parsed.split, std::string(c.forms.size() + 1, 'p')) << c.label;
  }
}

}  // namespace
