/*
 * Tests the rule parser's argument readers on token lists built by hand_statement instead of read
 * from a file. take_argument sorts the next argument into present, absent, ended or malformed and
 * moves a cursor. The typed takers build on it for text, integers, values and switch words. The
 * bracket checks test the parentheses and optional lists, and the reporting forms wrap these,
 * printing the statement's line and one message on failure. Each row builds a fresh statement and
 * checks the status or result, the output and where the cursor was left. wildcard_match is tested
 * apart with "?*" as its wildcard.
 */
#include "rules/rule_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "rule_test_support.h"

namespace {

struct take_case {
  const char* tokens;
  argument_status status;
  const char* taken;   // text of the out token, "<none>" when none
  const char* cursor;  // text under the cursor afterwards
};

TEST(RuleArguments, TakeArgumentStatusesAndCursor) {
  // After an argument, ")" and "]" are left under the cursor while "," is stepped over. A leading
  // separator is ABSENT. Running out of tokens is END even when one was taken. Any other token
  // after the argument is MALFORMED and stays under the cursor.
  const take_case cases[] = {
      {"", ARGUMENT_END, "<none>", "<none>"},
      {") ;", ARGUMENT_ABSENT, "<none>", ")"},
      {"] ,", ARGUMENT_ABSENT, "<none>", "]"},
      {", A", ARGUMENT_ABSENT, "<none>", "A"},
      {",", ARGUMENT_ABSENT, "<none>", "<none>"},
      {"A", ARGUMENT_END, "A", "<none>"},
      {"A )", ARGUMENT_PRESENT, "A", ")"},
      {"A ]", ARGUMENT_PRESENT, "A", "]"},
      {"A , B", ARGUMENT_PRESENT, "A", "B"},
      {"A ,", ARGUMENT_PRESENT, "A", "<none>"},
      {"A B", ARGUMENT_MALFORMED, "A", "B"},
      {"A ; )", ARGUMENT_MALFORMED, "A", ";"},
      {"A ( )", ARGUMENT_MALFORMED, "A", "("},
      // A ";" standing where an argument should be is taken as one.
      {"; )", ARGUMENT_PRESENT, ";", ")"},
      {";", ARGUMENT_END, ";", "<none>"},
  };
  for (const take_case& c : cases) {
    hand_statement statement(c.tokens);
    token_cursor cursor = statement.first();
    token_cursor taken = statement.first();
    EXPECT_EQ(take_argument(cursor, taken), c.status) << c.tokens;
    EXPECT_EQ(cursor_text(taken), c.taken) << c.tokens;
    EXPECT_EQ(cursor_text(cursor), c.cursor) << c.tokens;
  }
}

// Chooses which typed taker run_taker calls.
enum class taker { text, integer, value, switch_word };

struct typed_case {
  taker kind;
  std::string tokens;
  argument_status status;
  std::string out;  // what the output holds afterwards; it starts as "keep" (or 99)
};

// Outputs start as "keep" and 99, so a row shows whether the taker wrote. The integer is turned
// into decimal text to share the out column with the text takers.
std::string run_taker(taker kind, token_cursor& cursor, argument_status& status) {
  std::string text = "keep";
  int32_t number = 99;
  switch (kind) {
    case taker::text: status = take_text_argument(cursor, text); return text;
    case taker::value: status = take_value_argument(cursor, text); return text;
    case taker::switch_word: status = take_switch_argument(cursor, text); return text;
    case taker::integer: status = take_integer_argument(cursor, number); return std::to_string(number);
  }
  // Reached only if kind holds none of the four enumerators.
  return {};
}

TEST(RuleArguments, TypedTakersAcceptTheirKindsOnly) {
  // 76 zeros plus "123" make 79 characters. Cut to 78, this drops the 3 and leaves 000…012, which
  // converts to 12 rather than being refused.
  const std::string digits_79 = std::string(76, '0') + "123";  // cut to 78: ...012
  // Text refuses bare numbers but takes quoted ones, stripping the quotes, even unclosed ones.
  // Integers cut 2.9 to 2 and stop 1-2 at 1. They accept -2147483648 but not 2147483648, which
  // leaves 99 and is UNCONVERTIBLE. Values keep their quotes. A switch needs an unquoted @ word
  // and yields it without the @.
  const typed_case cases[] = {
      {taker::text, "TOP )", ARGUMENT_PRESENT, "TOP"},
      {taker::text, "@mark )", ARGUMENT_PRESENT, "@mark"},
      {taker::text, "'12' )", ARGUMENT_PRESENT, "12"},
      {taker::text, "\"a\"b\" )", ARGUMENT_PRESENT, "a\"b"},
      {taker::text, "'ab )", ARGUMENT_PRESENT, "ab"},
      {taker::text, "'' )", ARGUMENT_PRESENT, ""},
      {taker::text, "' )", ARGUMENT_PRESENT, ""},
      {taker::text, "\"'x'\" )", ARGUMENT_PRESENT, "'x'"},
      {taker::text, "12 )", ARGUMENT_MALFORMED, "keep"},
      {taker::text, "( )", ARGUMENT_MALFORMED, "keep"},
      {taker::text, ", X", ARGUMENT_ABSENT, "keep"},
      {taker::text, "X", ARGUMENT_END, "keep"},
      {taker::text, "X Y", ARGUMENT_MALFORMED, "keep"},
      {taker::integer, "12 )", ARGUMENT_PRESENT, "12"},
      {taker::integer, "'7' )", ARGUMENT_PRESENT, "7"},
      {taker::integer, "\"-3\" )", ARGUMENT_PRESENT, "-3"},
      {taker::integer, "2.9 )", ARGUMENT_PRESENT, "2"},
      {taker::integer, "1-2 )", ARGUMENT_PRESENT, "1"},
      {taker::integer, "-2147483648 )", ARGUMENT_PRESENT, "-2147483648"},
      {taker::integer, "2147483648 )", ARGUMENT_UNCONVERTIBLE, "99"},
      {taker::integer, "99999999999999999999 )", ARGUMENT_UNCONVERTIBLE, "99"},
      {taker::integer, "TOP )", ARGUMENT_UNCONVERTIBLE, "99"},
      {taker::integer, "- )", ARGUMENT_UNCONVERTIBLE, "99"},
      {taker::integer, "'' )", ARGUMENT_UNCONVERTIBLE, "99"},
      {taker::integer, "@5 )", ARGUMENT_UNCONVERTIBLE, "99"},
      {taker::integer, digits_79 + " )", ARGUMENT_PRESENT, "12"},
      {taker::integer, "[ )", ARGUMENT_MALFORMED, "99"},
      {taker::integer, ") ;", ARGUMENT_ABSENT, "99"},
      {taker::value, "'ab' )", ARGUMENT_PRESENT, "'ab'"},
      {taker::value, "1.5E3 )", ARGUMENT_PRESENT, "1.5E3"},
      {taker::value, "@x )", ARGUMENT_PRESENT, "@x"},
      {taker::value, "X )", ARGUMENT_PRESENT, "X"},
      {taker::value, ": )", ARGUMENT_MALFORMED, "keep"},
      {taker::switch_word, "@mark )", ARGUMENT_PRESENT, "mark"},
      {taker::switch_word, "@ )", ARGUMENT_PRESENT, ""},
      {taker::switch_word, "mark )", ARGUMENT_MALFORMED, "keep"},
      {taker::switch_word, "'@mark' )", ARGUMENT_MALFORMED, "keep"},
      {taker::switch_word, "1 )", ARGUMENT_MALFORMED, "keep"},
      {taker::switch_word, "", ARGUMENT_END, "keep"},
  };
  for (const typed_case& c : cases) {
    hand_statement statement(c.tokens);
    token_cursor cursor = statement.first();
    // Every taker overwrites status; END is only a starting value.
    argument_status status = ARGUMENT_END;
    EXPECT_EQ(run_taker(c.kind, cursor, status), c.out) << c.tokens;
    EXPECT_EQ(status, c.status) << c.tokens;
  }
}

// The single-quoted token is 5002 characters long. The cut to 4092 keeps the opening quote and
// 4091 n, and stripping that quote leaves 4091.
TEST(RuleArguments, TextIsCutAt4092Characters) {
  hand_statement statement("");
  statement.add(rule_single_quoted, "'" + std::string(5000, 'n') + "'");
  statement.add(")");
  token_cursor cursor = statement.first();
  std::string text;
  ASSERT_EQ(take_text_argument(cursor, text), ARGUMENT_PRESENT);
  // The cut takes the closing quote with it; the opening one is still stripped.
  EXPECT_EQ(text, std::string(4091, 'n'));
}

// check is one of the parser's bracket tests, or an adapter of the same shape.
struct bracket_case {
  bool (*check)(token_cursor&);
  const char* tokens;
  bool result;
  const char* cursor;
};

// Adapts begin_arguments, which takes a second number, to the one-argument pointer in
// bracket_case.
bool begin_keyword_100(token_cursor& cursor) { return begin_arguments(cursor, 100); }

TEST(RuleArguments, BracketChecks) {
  // begin_arguments needs a $$ keyword then "(". After a keyword without "(", the cursor is left
  // past the keyword; without a keyword it does not move. end_arguments needs ")" then ";".
  // end_optional_list takes "]" and one optional "," but fails when no token follows them.
  const bracket_case cases[] = {
      {begin_keyword_100, "$$k ( A", true, "A"},   {begin_keyword_100, "$$k (", true, "<none>"},
      {begin_keyword_100, "$$k A", false, "A"},    {begin_keyword_100, "$$k", false, "<none>"},
      {begin_keyword_100, "K ( A", false, "K"},    {end_arguments, ") ;", true, "<none>"},
      {end_arguments, ") ; X", true, "X"},         {end_arguments, ")", false, "<none>"},
      {end_arguments, ") , ;", false, ","},        {end_arguments, "; )", false, ";"},
      {end_arguments, "] ;", false, "]"},          {begin_optional_list, "[ 1", true, "1"},
      {begin_optional_list, "1 ]", false, "1"},    {begin_optional_list, "", false, "<none>"},
      {end_optional_list, "] )", true, ")"},       {end_optional_list, "] , )", true, ")"},
      {end_optional_list, "] ,", false, "<none>"}, {end_optional_list, "]", false, "<none>"},
      {end_optional_list, ") ;", false, ")"},
  };
  for (const bracket_case& c : cases) {
    hand_statement statement(c.tokens);
    token_cursor cursor = statement.first();
    EXPECT_EQ(c.check(cursor), c.result) << c.tokens;
    EXPECT_EQ(cursor_text(cursor), c.cursor) << c.tokens;
  }
}

constexpr const char* cited_line = "# ! (000007) $$x ( ... ) ;\n";

struct report_case {
  const char* label;
  std::function<bool(token_cursor&)> form;
  const char* tokens;
  bool result;
  const char* out;      // the output afterwards ("keep" untouched)
  std::string printed;  // the whole console text
};

std::string invalid(const char* what) {
  return std::string(cited_line) + "# ! Error: Invalid $$x " + what + " [From Read Ostrel File]!\n";
}

TEST(RuleArguments, ReportingFormsPrintTheStatementLineAndOneMessage) {
  std::string out;
  bool flag = false;
  // Returns a form whose lambda keeps its own limit by value while sharing out by reference, so
  // each row can use a different field size.
  auto text_form = [&](std::size_t limit) {
    return [&, limit](token_cursor& cursor) {
      out = "keep";
      return read_text_argument(cursor, "$$x", "layer name", limit, out);
    };
  };
  auto integer_form = [&](token_cursor& cursor) {
    int32_t number = 99;
    bool result = read_integer_argument(cursor, "$$x", "layer index", number);
    out = std::to_string(number);
    return result;
  };
  // A limit of 3 lets "1.5" through but refuses "1.25", which has four characters.
  auto value_form = [&](token_cursor& cursor) {
    out = "keep";
    return read_value_argument(cursor, "$$x", "numeric value", 3, out);
  };
  // flag is reset to start before each read, so a row shows whether the option turned it on,
  // turned it off or left it alone.
  auto switch_form = [&](bool start) {
    return [&, start](token_cursor& cursor) {
      flag = start;
      bool result = read_switch_option(cursor, "$$x", "mark", flag);
      out = flag ? "on" : "off";
      return result;
    };
  };
  // Wraps an expect_ check that takes the keyword into the one-argument form every row uses.
  auto brackets = [&](bool (*check)(token_cursor&, const char*)) {
    return [&, check](token_cursor& cursor) {
      out = "keep";
      return check(cursor, "$$x");
    };
  };
  auto start_form = [&](token_cursor& cursor) {
    out = "keep";
    return expect_arguments_start(cursor, 100, "$$x");
  };
  const report_case cases[] = {
      {"text taken", text_form(83), "TOP )", true, "TOP", ""},
      {"text absent", text_form(83), ", TOP", true, "keep", ""},
      {"text ended", text_form(83), "TOP", true, "keep", ""},
      {"text as a bare number", text_form(83), "12 )", false, "keep", invalid("layer name argument")},
      {"text without a comma", text_form(83), "A B )", false, "keep", invalid("layer name argument")},
      {"text at its field's size", text_form(3), "ABC )", true, "ABC", ""},
      {"text longer than its field", text_form(3), "'ABCD' )", false, "keep", invalid("layer name argument")},
      {"integer", integer_form, "'4' )", true, "4", ""},
      {"integer as a name", integer_form, "TOP )", false, "99", invalid("layer index argument")},
      {"integer of the wrong kind", integer_form, "( )", false, "99", invalid("layer index argument")},
      {"integer absent", integer_form, ", 1", true, "99", ""},
      {"value", value_form, "1.5 )", true, "1.5", ""},
      {"value longer than its field", value_form, "1.25 )", false, "keep", invalid("numeric value argument")},
      {"value of the wrong kind", value_form, "* )", false, "keep", invalid("numeric value argument")},
      {"switch word", switch_form(false), "@MaRk )", true, "on", ""},
      {"switch no form", switch_form(true), "@NOmark )", true, "off", ""},
      {"switch absent", switch_form(true), ", X", true, "on", ""},
      {"switch ended", switch_form(true), "", true, "on", ""},
      {"other switch word", switch_form(true), "@marked )", false, "on", invalid("mark switch option")},
      {"switch no alone", switch_form(true), "@no )", false, "on", invalid("mark switch option")},
      {"name for a switch", switch_form(false), "mark )", false, "off", invalid("mark switch option")},
      {"string for a switch", switch_form(false), "'@mark' )", false, "off", invalid("mark switch option")},
      {"switch without a comma", switch_form(false), "@mark @scale", false, "off", invalid("mark switch option")},
      {"start", start_form, "$$x ( A", true, "keep", ""},
      {"start without (", start_form, "$$x A", false, "keep", invalid("starting argument list")},
      {"end", brackets(expect_arguments_end), ") ;", true, "keep", ""},
      {"end without ;", brackets(expect_arguments_end), ")", false, "keep", invalid("ending argument list")},
      {"optional start", brackets(expect_optional_start), "[ 1", true, "keep", ""},
      {"optional start missing", brackets(expect_optional_start), "1", false, "keep",
       invalid("starting optional argument list")},
      {"optional end", brackets(expect_optional_end), "] , )", true, "keep", ""},
      {"optional end at )", brackets(expect_optional_end), ") ;", false, "keep",
       invalid("ending optional argument list")},
  };
  for (const report_case& c : cases) {
    // The statement's keyword stands on line 7; the faulty token may stand anywhere after it, here
    // on line 9. A form of the statement's start begins at the keyword.
    hand_statement statement("$$x");
    // Overrides the keyword line's text so the expected citation shows the line end is left out.
    statement.line.text = "$$x ( ... ) ;\r\n";
    bool from_keyword = c.tokens[0] == '$';
    // Rows starting with '$' test the statement's start. substr(4) drops "$$x " because the
    // constructor already made the keyword token.
    statement.add_later_line(from_keyword ? std::string_view(c.tokens).substr(4) : c.tokens, 9);
    // Start forms begin on the keyword at 0; all other forms begin on the first token after it at
    // 1.
    token_cursor cursor{&statement.tokens, from_keyword ? 0u : 1u};
    bool result = true;
    EXPECT_EQ(console_output([&] { result = c.form(cursor); }), c.printed) << c.label;
    EXPECT_EQ(result, c.result) << c.label;
    EXPECT_EQ(out, c.out) << c.label;
  }
}

TEST(RuleArguments, ReportWithoutALineStillPrintsTheMessage) {
  token_list empty;
  // An empty list has no token to take a line from, so only the message is printed.
  EXPECT_EQ(console_output([&] { rule_statement_report(empty, "Error: x!"); }), "# ! Error: x!\n");
}

struct wildcard_case {
  const char* text;
  const char* pattern;
  bool match;
};

TEST(RuleWildcard, FirstOccurrenceWithoutBacktracking) {
  const char* layer = "ARTWORK_?*_LAYER_DEFINITION";
  // Case is ignored and "?*" matches any run, even an empty one. After a wildcard, the next
  // literal part is matched at its first occurrence and never retried. So "CBC" against "?*C"
  // fails, because the C at 0 is taken and "BC" is left over. An empty pattern matches only empty
  // text.
  const wildcard_case cases[] = {
      {"ARTWORK_01_LAYER_DEFINITION", layer, true},
      {"artwork_01_layer_definition", layer, true},
      {"ARTWORK__LAYER_DEFINITION", layer, true},
      {"ARTWORK_123_LAYER_DEFINITION", layer, true},
      {"XARTWORK_01_LAYER_DEFINITION", layer, false},
      {" ARTWORK_01_LAYER_DEFINITION", layer, false},
      {"ARTWORK_01_LAYER_DEFINITION_LAYER_DEFINITION", layer, false},
      {"ARTWORK_01_LAYER_DEFINITIONS", layer, false},
      {"ARTWORK_01_LAYER_DEFINITIO", layer, false},
      {"ARTWORK_LAYER_DEFINITION", layer, false},
      {"", layer, false},
      {"", "", true},
      {"A", "", false},
      {"", "?*", true},
      {"anything", "?*", true},
      {"ABC", "?*C", true},
      {"CBC", "?*C", false},  // the first C is found and more text follows it
      {"xAy", "?*A?*", true},
      {"xy", "?*A?*", false},
      {"ABCD", "AB?*", true},
      {"ABCD", "abcd", true},
      {"ABCDE", "abcd", false},
      {"AB", "A?*?*B", true},
      {"A?*B", "A?*B", true},
  };
  for (const wildcard_case& c : cases) {
    EXPECT_EQ(wildcard_match(c.text, c.pattern, "?*"), c.match) << c.text << " ~ " << c.pattern;
  }
}

}  // namespace
