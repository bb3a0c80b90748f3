/*
 * Tests the line report writer by capturing what line_report_error, line_report_message and
 * line_report_line print through console_output and comparing it with the exact expected text. A
 * report cites its line as "# ! (number) text": the number is padded to at least six digits,
 * control characters show as '?', and the whole console line is cut at 1277 characters. An error
 * adds a caret line and an "Error: message!" line. Each case table streams its label into failed
 * expectations, and the last test checks that reports in a row each cite their own line.
 */
#include "ground/line_report.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/console_sink.h"

namespace {

// Returns only what one line_report_error call writes, so each case is compared on its own output.
std::string printed_error(uint32_t number, const std::string& text, std::size_t caret, const std::string& message) {
  return console_output([&] { line_report_error(number, text, caret, message); });
}

std::string printed_message(uint32_t number, const std::string& text, const std::string& message) {
  return console_output([&] { line_report_message(number, text, message); });
}

// Both texts are longer than the 1277-character console limit, so the cases built on them test the
// cut.
const std::string long_line(5000, 'q');
const std::string long_message(2000, 'm');
/// A line report of the long line: "(000003) " and the first 1268 characters of the line.
const std::string long_line_cited = "# ! (000003) " + std::string(1268, 'q') + "\n";

struct error_case {
  const char* label;
  uint32_t number;
  std::string text;
  std::size_t caret;
  std::string message;
  std::string console;
};

// The caret line is "# ! " followed by 9 + caret spaces, whatever the number's width. For caret
// 1267 that is 1276 spaces plus '^', exactly 1277 characters, so the caret stays. Caret 1268 would
// need 1278 characters, so the caret is cut and 1277 spaces remain. A long message gives "Error: "
// (7) plus 1270 'm', which reaches the limit, so the closing "!" is dropped.
TEST(LineReport, LineCaretAndMessage) {
  const error_case cases[] = {
      {"a field missing behind the keyword", 12, "NET", 3, "Parsing NET command [From Read Neutral File]",
       "# ! (000012) NET\n# !             ^\n# ! Error: Parsing NET command [From Read Neutral File]!\n"},
      {"the caret at 0 stands under the first character", 7, "N_PIN A x", 0, "Bad",
       "# ! (000007) N_PIN A x\n# !          ^\n# ! Error: Bad!\n"},
      {"a caret inside the line", 40, "C_PIN 1 x", 8, "Bad",
       "# ! (000040) C_PIN 1 x\n# !                  ^\n# ! Error: Bad!\n"},
      {"a seven-digit number does not move the caret", 1234567, "C 1", 2, "Wide",
       "# ! (1234567) C 1\n# !            ^\n# ! Error: Wide!\n"},
      {"the largest line number", 4294967295u, "x", 0, "m", "# ! (4294967295) x\n# !          ^\n# ! Error: m!\n"},
      {"nothing at all", 0, "", 0, "", "# ! (000000) \n# !          ^\n# ! Error: !\n"},
      {"control characters of the line show as ?", 5,
       "a\x01"
       "b\x7f",
       3, "c", "# ! (000005) a?b?\n# !             ^\n# ! Error: c!\n"},
      {"the last caret the limit leaves", 3, long_line, 1267, "Cut",
       long_line_cited + "# ! " + std::string(9 + 1267, ' ') + "^\n# ! Error: Cut!\n"},
      {"a caret one past the limit is cut away", 3, long_line, 1268, "Cut",
       long_line_cited + "# ! " + std::string(1277, ' ') + "\n# ! Error: Cut!\n"},
      {"a caret far beyond the limit", 3, long_line, std::size_t{1} << 40, "Cut",
       long_line_cited + "# ! " + std::string(1277, ' ') + "\n# ! Error: Cut!\n"},
      {"a long message is cut, its ! with it", 3, "x", 0, long_message,
       "# ! (000003) x\n# !          ^\n# ! Error: " + std::string(1270, 'm') + "\n"},
  };
  // The label names the failing case, since every case runs under one test.
  for (const error_case& c : cases) {
    EXPECT_EQ(printed_error(c.number, c.text, c.caret, c.message), c.console) << c.label;
  }
}

// line_report_message prints its message unchanged, with no "Error: " prefix or "!" added and no
// caret line, cut at the same limit as the cited line.
TEST(LineReport, LineAndMessageOfItsOwn) {
  struct message_case {
    const char* label;
    uint32_t number;
    std::string text;
    std::string message;
    std::string console;
  } cases[] = {
      {"a missing owner", 2, "N_PIN a 1 2 b 3",
       "Error: NET command definition must preceed a N_PIN command "
       "definition [From Read Neutral File]!",
       "# ! (000002) N_PIN a 1 2 b 3\n# ! Error: NET command definition must preceed a N_PIN command definition "
       "[From Read Neutral File]!\n"},
      {"the message as it is", 1, "$$x;", "no prefix added", "# ! (000001) $$x;\n# ! no prefix added\n"},
      {"both cut at the limit", 3, long_line, long_message, long_line_cited + "# ! " + std::string(1277, 'm') + "\n"},
  };
  for (const message_case& c : cases) {
    EXPECT_EQ(printed_message(c.number, c.text, c.message), c.console) << c.label;
  }
  // line_report_line prints only the cited line: "(000003) " is 9 characters plus 1268 'q' makes
  // 1277.
  std::string console = console_output([&] { line_report_line(3, long_line); });
  EXPECT_EQ(console, long_line_cited);
}

// A line with many faults is cited by one report after the other: each report must cite the line
// it was given, whichever line the report before it cited.
TEST(LineReport, EachReportCitesItsOwnLine) {
  // The literal is split so that "cd", both hex digits, are not read into the \x01 escape.
  std::string line =
      "ab\x01"
      "cd";
  // The cases change the number, the text, or only the bytes past the cut, and the expected output
  // follows each new input.
  struct cited_case {
    const char* label;
    uint32_t number;
    std::string text;
    std::string console;
  } cases[] = {
      {"a line", 4, line, "# ! (000004) ab?cd\n"},
      {"the same line again", 4, line, "# ! (000004) ab?cd\n"},
      {"the same text under another number", 5, line, "# ! (000005) ab?cd\n"},
      {"another text under the same number", 5,
       "ab\x01"
       "ce",
       "# ! (000005) ab?ce\n"},
      {"a shorter text that starts the same", 5, "ab", "# ! (000005) ab\n"},
      {"a longer text that starts the same", 5,
       "ab\x01"
       "cef",
       "# ! (000005) ab?cef\n"},
      {"nothing", 5, "", "# ! (000005) \n"},
      {"the text ends at a byte 0", 5, std::string("ab\0cd", 5), "# ! (000005) ab\n"},
      {"a text as long as the message buffer holds", 6, long_line, "# ! (000006) " + std::string(1268, 'q') + "\n"},
      {"a text that differs only past the cut", 6, long_line + "x", "# ! (000006) " + std::string(1268, 'q') + "\n"},
      {"a text that differs past what the writer shows", 6,
       std::string(1268, 'q') + std::string(long_line.size() - 1268, 'r'),
       "# ! (000006) " + std::string(1268, 'q') + "\n"},
      {"then the short line again", 4, line, "# ! (000004) ab?cd\n"},
  };
  for (const cited_case& c : cases) {
    EXPECT_EQ(console_output([&] { line_report_line(c.number, c.text); }), c.console) << c.label;
  }
  // Reports in a row on one line, each with its caret, as a reader gives them for a line whose
  // characters are all faulty.
  std::string row = console_output([&] {
    // The same faulty line is reported three times, with carets 0, 1 and 2.
    for (std::size_t column = 0; column < 3; ++column) line_report_error(9, "\x02\x03\x04", column, "Bad");
  });
  std::string expected;
  for (std::size_t column = 0; column < 3; ++column) {
    expected += "# ! (000009) ???\n# ! " + std::string(9 + column, ' ') + "^\n# ! Error: Bad!\n";
  }
  EXPECT_EQ(row, expected);
}

}  // namespace
