/*
 * Checks the neutral-file field readers: design_file_read_field for each field kind with a
 * matching output type, the continuation rule by which a trailing " -" carries the next field onto
 * the next line, and the error report with its caret. It also checks scan_value on a bare string
 * and design_file_read_value with a length limit. Each case opens a line or an input through the
 * fixture and reads the keyword first. It then captures the console around a single read and
 * compares the result, the output afterwards and the report. Outputs start at "old" or 99, so an
 * output left untouched by a failed read is visible.
 */
#include "input/neutral_fields.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <string>
#include <vector>

#include "design_file_fixture.h"
#include "support/console_sink.h"
#include "support/expected_reports.h"

namespace {

// Every read gets this text; a failure prints it as "Error: " + text + "!", as report_of expects.
const char* const context = "Parsing TEST command [From Read Neutral File]";

// With 17 significant digits, two different doubles never print alike, so a float widened to
// double compares exactly as text; for example, 0.1f prints as 0.10000000149011612.
std::string number_text(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

/// Reads one field of the kind into an output of the kind's type; the output starts as "old" or
/// 99 and is shown as text afterwards.
bool read_kind(design_file& file, int16_t kind, std::string& shown) {
  // The kind chooses the output's type. The default label shares the text branch, so an unknown
  // kind such as 8 is tried on a string.
  bool ok = false;
  switch (kind) {
    case field_short_text:
    case field_long_text:
    default: {
      std::string out = "old";
      ok = design_file_read_field(file, kind, out, context);
      shown = out;
      break;
    }
    case field_int16: {
      int16_t out = 99;
      ok = design_file_read_field(file, kind, out, context);
      // std::to_string promotes the int16_t, so a negative 16-bit value shows with its sign, as in
      // "-32768".
      shown = std::to_string(out);
      break;
    }
    case field_int32:
    case field_integer: {
      int32_t out = 99;
      ok = design_file_read_field(file, kind, out, context);
      shown = std::to_string(out);
      break;
    }
    case field_float: {
      float out = 99;
      ok = design_file_read_field(file, kind, out, context);
      shown = number_text(out);
      break;
    }
    case field_real: {
      double out = 99;
      ok = design_file_read_field(file, kind, out, context);
      shown = number_text(out);
      break;
    }
  }
  return ok;
}

struct field_case {
  const char* label;
  std::string content;  // the keyword "X" is read first, then one field of the kind
  int16_t kind;
  bool ok;
  // A failed read must leave "old" or 99 in place, which the table spells out.
  std::string value;    // the output afterwards ("old" / 99 when the read failed)
  std::string console;  // the whole report, empty when none
};

// The caret is a column in the given line, and the line number is the one shown padded in the
// report.
std::string report_of(const std::string& line, uint32_t number, std::size_t caret) {
  return expected_field_report(number, line, caret, "Error: Parsing TEST command [From Read Neutral File]!");
}

TEST(NeutralFieldRead, EveryKindWithItsEdges) {
  // 81 and 1281 characters are the longest short and long texts accepted; one more character is
  // refused and reported at the field's start, column 2.
  const std::string text81(81, 't');
  const std::string text1281(1281, 'u');
  // Integers take the leading digits ("12abc" gives 12, "1.5" gives 1) and are refused outside the
  // 32-bit range. The 16-bit kind keeps the low 16 bits of a 32-bit value: 70000 - 65536 = 4464,
  // and 98304 - 65536 = 32768, whose bit pattern reads as -32768. Reals refuse overflow, inf and
  // nan. When nothing follows the keyword, the caret falls at the line's end (3 for "NET", 6 for
  // "NET  \t"). Kind 8 fails without a report.
  const field_case cases[] = {
      {"word", "X abc", field_short_text, true, "abc", ""},
      {"blanks and tabs between fields", "X \t  \tabc \t def", field_short_text, true, "abc", ""},
      {"81 characters", "X " + text81, field_short_text, true, text81, ""},
      {"82 characters", "X " + text81 + "t", field_short_text, false, "old", report_of("X " + text81 + "t", 1, 2)},
      {"1281 characters", "X " + text1281, field_long_text, true, text1281, ""},
      {"1282 characters", "X " + text1281 + "u", field_long_text, false, "old", report_of("X " + text1281 + "u", 1, 2)},
      {"nothing after the keyword", "NET", field_short_text, false, "old", report_of("NET", 1, 3)},
      {"only blanks after the keyword", "NET  \t", field_integer, false, "99", report_of("NET  \t", 1, 6)},
      {"digits then letters", "X 12abc", field_integer, true, "12", ""},
      {"letters only", "X abc", field_integer, false, "99", report_of("X abc", 1, 2)},
      {"a real as an integer", "X 1.5", field_integer, true, "1", ""},
      {"signs", "X -7", field_int32, true, "-7", ""},
      {"plus sign", "X +7", field_integer, true, "7", ""},
      {"largest integer", "X 2147483647", field_integer, true, "2147483647", ""},
      {"smallest integer", "X -2147483648", field_integer, true, "-2147483648", ""},
      {"integer above the range", "X 2147483648", field_integer, false, "99", report_of("X 2147483648", 1, 2)},
      {"integer below the range", "X -2147483649", field_int32, false, "99", report_of("X -2147483649", 1, 2)},
      {"low 16 bits", "X 70000", field_int16, true, "4464", ""},
      {"low 16 bits, negative", "X 98304", field_int16, true, "-32768", ""},
      {"16-bit minus one", "X -1", field_int16, true, "-1", ""},
      {"16-bit out of the 32-bit range", "X 4294967296", field_int16, false, "99", report_of("X 4294967296", 1, 2)},
      {"real", "X -12.5e1", field_real, true, "-125", ""},
      {"real then letters", "X 1.25x", field_real, true, "1.25", ""},
      {"real without digits", "X .", field_real, false, "99", report_of("X .", 1, 2)},
      {"real overflow", "X 1e400", field_real, false, "99", report_of("X 1e400", 1, 2)},
      {"infinity", "X inf", field_real, false, "99", report_of("X inf", 1, 2)},
      {"not a number", "X nan", field_real, false, "99", report_of("X nan", 1, 2)},
      {"single precision", "X 0.1", field_float, true, number_text(0.1f), ""},
      {"single precision at its edge", "X 3.4e38", field_float, true, number_text(3.4e38f), ""},
      {"beyond single precision", "X 1e39", field_float, false, "99", report_of("X 1e39", 1, 2)},
      // Halfway between the largest float and 2^128 a real rounds to infinity; just below it, to
      // the largest float.
      {"single precision just below its rounding limit", "X 0x1.fffffefffffffp127", field_float, true,
       number_text(FLT_MAX), ""},
      {"negative, just below the rounding limit", "X -0x1.fffffefffffffp127", field_float, true, number_text(-FLT_MAX),
       ""},
      {"single precision at its rounding limit", "X 0x1.ffffffp127", field_float, false, "99",
       report_of("X 0x1.ffffffp127", 1, 2)},
      {"negative, at the rounding limit", "X -0x1.ffffffp127", field_float, false, "99",
       report_of("X -0x1.ffffffp127", 1, 2)},
      {"unknown kind", "X abc", 8, false, "old", ""},
      {"text kind for a number", "X 12", field_short_text, true, "12", ""},
  };
  for (const field_case& c : cases) {
    design_file file;
    // The keyword "X" is read as long text first, so the field of the case's kind starts at column
    // 2.
    open_test_line(file, c.content);
    std::string keyword;
    ASSERT_TRUE(design_file_read_field(file, field_long_text, keyword, context)) << c.label;
    std::string shown;
    bool ok = false;
    // Only the one read runs inside the capture, so the keyword read can add nothing to the
    // compared report.
    EXPECT_EQ(console_output([&] { ok = read_kind(file, c.kind, shown); }), c.console) << c.label;
    EXPECT_EQ(ok, c.ok) << c.label;
    EXPECT_EQ(shown, c.value) << c.label;
  }
}

// Each read asks for a kind whose type is not the output's. Every read fails, prints nothing and
// leaves its output as it was. Yet the position ends at the line's end, so each of the five fields
// was still consumed.
TEST(NeutralFieldRead, KindsNotOfTheOutputTakeTheFieldSilently) {
  design_file file;
  open_test_line(file, "12 34 56 78 90");
  int32_t whole = 0;
  double real = 0;
  std::string text;
  int16_t small = 0;
  float single = 0;
  std::vector<bool> taken;
  EXPECT_EQ(console_output([&] {
              taken.push_back(design_file_read_field(file, field_real, whole, context));
              taken.push_back(design_file_read_field(file, field_integer, real, context));
              taken.push_back(design_file_read_field(file, 0, text, context));
              taken.push_back(design_file_read_field(file, field_int32, small, context));
              taken.push_back(design_file_read_field(file, field_real, single, context));
            }),
            "");
  EXPECT_EQ(taken, std::vector<bool>(5, false));
  EXPECT_EQ(file.position, file.line.size());
  EXPECT_EQ(whole, 0);
  EXPECT_EQ(text, "");
}

TEST(NeutralFieldRead, FieldsFollowContinuationLines) {
  design_file file;
  open_test_input(file, "X a -\n  b\t-\n -\n\tc d\n");
  ASSERT_TRUE(design_file_next_line(file));
  std::vector<std::string> fields;
  std::string field;
  // The line-number guard stops the loop if continuations were followed too far.
  while (file.line_number < 5 && design_file_read_field(file, field_short_text, field, context)) {
    fields.push_back(field);
    // Stopping once the rest of the line is blank keeps the loop from a sixth read, which would
    // fail and print a report.
    if (design_file_rest_is_blank(file)) break;
  }
  EXPECT_EQ(fields, (std::vector<std::string>{"X", "a", "b", "c", "d"}));
  EXPECT_EQ(file.line_number, 4u);
}

TEST(NeutralFieldRead, ContinuedLinesInReports) {
  struct continued_case {
    const char* label;
    std::string content;
    int16_t kind;
    std::string console;
  } cases[] = {
      // The mark on the last line of the file: the field before it fails where it began.
      {"continuation missing", "X abc -\n", field_short_text, report_of("X abc -", 1, 2)},
      // A lone '-' after a blank ends the line: it is no field of its own.
      {"lone mark", "X -\n", field_short_text,
       "# ! (000001) X -\n# !          ^\n# ! Error: Parsing TEST command [From Read Neutral File]!\n"},
      // Reading the continued line moves the caret to its start.
      {"conversion fails after the continuation", "X abc -\nnext 1\n", field_integer, report_of("next 1", 2, 0)},
      {"no field on the continued line", "X -\n  \n", field_integer, report_of("  ", 2, 2)},
  };
  for (const continued_case& c : cases) {
    design_file file;
    open_test_line(file, c.content);
    std::string shown;
    bool ok = true;
    EXPECT_EQ(console_output([&] {
                bool keyword_ok = read_kind(file, field_short_text, shown);
                // The && skips the second read when the keyword fails. In the "lone mark" case the
                // caret sits 13 columns in, right after the 13-character prefix "# ! (000001) ",
                // which is column 0 under "X". So there the keyword read itself fails, and only
                // one report appears.
                ok = keyword_ok && read_kind(file, c.kind, shown);
              }),
              c.console)
        << c.label;
    EXPECT_FALSE(ok) << c.label;
  }
}

struct scan_case {
  const char* label;
  std::string text;
  bool strip;
  // The scanner is called until it returns 0, and values holds what each successful call wrote.
  std::vector<std::string> values;  // one per call until the scanner returns 0
};

TEST(NeutralScanValue, ValuesOneByOne) {
  // With strip on, enclosing quotes are removed and a doubled quote becomes one; an unterminated
  // quote keeps everything, quote included. A comma after a value is taken along with it. A
  // dash-word leaves its comma behind, which yields an empty value next. A signed number takes its
  // comma, unless a letter such as the "e" in "-1e+3" makes it a dash-word. A semicolon is a value
  // of its own.
  const scan_case cases[] = {
      {"two names and a comma", "A ,  B", true, {"A", "B"}},
      {"comma glued to the name", "A,B,C", true, {"A", "B", "C"}},
      {"doubled single quote", "'A''B'", true, {"A'B"}},
      {"doubled double quote", "\"x\"\"y\" z", true, {"x\"y", "z"}},
      {"quotes kept when not asked", "'a b', c", false, {"'a b'", "c"}},
      {"quoted value with blanks", "'a b', c", true, {"a b", "c"}},
      {"blanks inside the quotes stay", "' a ' b", true, {" a ", "b"}},
      {"empty quotes", "'' x", true, {"", "x"}},
      {"unterminated quote takes the rest", "'abc, d e", true, {"'abc, d e"}},
      {"lone comma", ",", true, {""}},
      {"commas in a row", "a,,b", true, {"a", "", "b"}},
      {"lone semicolon", ";", true, {";"}},
      {"semicolon ends a value", "a;b", true, {"a", ";", "b"}},
      {"dash-word leaves its comma", "-abc, x", true, {"-abc", "", "x"}},
      {"negative number takes its comma", "-12.5, x", true, {"-12.5", "x"}},
      {"a letter makes a dash-word", "-1e+3, x", true, {"-1e+3", "", "x"}},
      {"dash-word in quotes takes its comma", "'-abc', x", true, {"-abc", "x"}},
      {"line feed and tab separate", "\ta\n\tb", true, {"a", "b"}},
      {"nothing", " \t\n", true, {}},
      {"quote in the middle of a word", "a'b c", true, {"a'b", "c"}},
  };
  for (const scan_case& c : cases) {
    std::size_t position = 0;
    std::vector<std::string> values;
    // out starts as "junk" so the check that it ends empty shows the final, failing call clears
    // it.
    std::string out = "junk";
    while (values.size() < 10 && scan_value(position, c.text, c.strip, out) == 1) values.push_back(out);
    EXPECT_EQ(values, c.values) << c.label;
    EXPECT_EQ(out, "") << c.label;
    EXPECT_EQ(position, c.text.size()) << c.label;
  }
}

TEST(NeutralReadValue, NamesFromTheLine) {
  design_file file;
  // The value reader strips quotes, so "'a b'" gives "a b". A comma between values is passed over,
  // and the empty third line ends the input after "d".
  open_test_input(file, "C_PIN 'a b' -\n  \"c\" , d -\n\n");
  ASSERT_TRUE(design_file_next_line(file));
  std::string keyword;
  ASSERT_TRUE(design_file_read_field(file, field_long_text, keyword, context));
  std::string name;
  EXPECT_EQ(design_file_read_value(file, name), 1);
  EXPECT_EQ(name, "a b");
  EXPECT_EQ(file.line_number, 2u);
  EXPECT_EQ(design_file_read_value(file, name), 1);
  EXPECT_EQ(name, "c");
  // The third line is empty: the continuation is followed, then nothing is left.
  EXPECT_EQ(design_file_read_value(file, name), 1);
  EXPECT_EQ(name, "d");
  EXPECT_EQ(file.line_number, 3u);
  EXPECT_EQ(design_file_read_value(file, name), 0);
  // After the last value, the failing call leaves the name empty.
  EXPECT_EQ(name, "");
}

TEST(NeutralReadValue, FailuresAndTheirCaret) {
  struct value_case {
    const char* label;
    std::string content;
    // The value's length limit; 83 is accepted, 84 is refused, and enclosing quotes do not count
    // toward it.
    std::size_t capacity;
    int16_t result;
    std::string name;
    std::size_t field_start;
  } cases[] = {
      {"nothing after the keyword", "NET", value_unlimited, 0, "", 3},
      {"blanks after the keyword", "NET   ", value_unlimited, 0, "", 6},
      {"continuation on the last line", "NET A -", value_unlimited, 0, "A", 4},
      {"longest name", "PAD " + std::string(83, 'n'), 83, 1, std::string(83, 'n'), 4},
      // The keyword's field follows the continuation lines to the start of the third line, so the
      // value is read from three blanks before the name: the caret must go under the name.
      {"name too long", "PAD -\n -\n   " + std::string(84, 'n') + " x", 83, 0, std::string(84, 'n'), 3},
      {"quotes do not count", "PAD '" + std::string(83, 'n') + "'", 83, 1, std::string(83, 'n'), 4},
  };
  for (const value_case& c : cases) {
    design_file file;
    open_test_line(file, c.content);
    std::string keyword;
    ASSERT_TRUE(design_file_read_field(file, field_long_text, keyword, context)) << c.label;
    std::string name;
    // result starts at -1 so a read that never set it cannot pass for 0 or 1.
    int16_t result = -1;
    EXPECT_EQ(console_output([&] { result = design_file_read_value(file, name, c.capacity); }), "") << c.label;
    EXPECT_EQ(result, c.result) << c.label;
    EXPECT_EQ(name, c.name) << c.label;
    EXPECT_EQ(file.field_start, c.field_start) << c.label;
  }
}

}  // namespace
