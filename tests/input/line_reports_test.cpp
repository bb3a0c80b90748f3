// The readers cite their lines through the one line report: a neutral-file line and a rule-file
// line with the same number, text, place and message are reported byte for byte alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ground/line_report.h"
#include "input/design_file.h"
#include "input/tokenizer.h"
#include "support/console_sink.h"

namespace {

// One line to cite: its number, its text, the column of the caret and the message; each helper
// below hands the same four values to a different reader's reports.
struct cited {
  uint32_t number;
  std::string text;
  std::size_t caret;
  std::string message;
};

// The expected output: the shared line report is called directly, first with a caret and then with
// only a message. Each reader must print exactly this text.
std::string captured_helper(const cited& c) {
  return console_output([&] {
    line_report_error(c.number, c.text, c.caret, c.message);
    line_report_message(c.number, c.text, "Error: " + c.message + "!");
  });
}

// No file is read: the line, its number and the field start are set on a freshly initialized
// design_file, so the two report calls see the same line as the shared report.
std::string captured_design_file(const cited& c) {
  design_file file;
  design_file_init(file);
  file.line = c.text;
  file.line_number = c.number;
  file.field_start = c.caret;
  return console_output([&] {
    design_file_report_error(file, c.message);
    design_file_report_message(file, "Error: " + c.message + "!");
  });
}

// The tokenizer reaches its line only through the current_line pointer, so the local source_line
// must live until the lambda has run; it does, because console_output runs the lambda before
// returning.
std::string captured_tokenizer(const cited& c) {
  source_line line;
  // A rule-file line keeps its line end, which no report shows.
  line.text = c.text + "\r\n";
  // The length counts the two line-end characters, so matching the expected text shows that the
  // tokenizer's report leaves them out itself.
  line.length = line.text.size();
  line.position = c.caret;
  line.line_number = c.number;
  tokenizer state;
  tokenizer_init(state);
  state.current_line = &line;
  return console_output([&] {
    tokenizer_report_error(state, c.message);
    source_line_report(line, "Error: " + c.message + "!");
  });
}

TEST(LineReports, EveryReaderCitesItsLinesAlike) {
  // The cases cover a seven-digit line number (wider than the six digits that pad 8 to 000008
  // below), a caret at column 0, 3000-character lines with the caret deep inside them, and a
  // 1500-character message.
  const cited cases[] = {
      {12, "NET", 3, "Parsing NET command [From Read Neutral File]"},
      {1, "$$attribute(x, y) %", 18, "Unrecognized character % [From Tokenizer]"},
      {1234567, "C 1", 0, "Wide"},
      {3, std::string(3000, 'q'), 1267, "Cut"},
      {3, std::string(3000, 'q'), 2000, std::string(1500, 'm')},
  };
  for (const cited& c : cases) {
    std::string expected = captured_helper(c);
    // The number and caret printed with a failure tell which case it was.
    EXPECT_EQ(captured_design_file(c), expected) << c.number << " " << c.caret;
    EXPECT_EQ(captured_tokenizer(c), expected) << c.number << " " << c.caret;
  }
}

TEST(LineReports, ARefusedValueCitesTheLineItBeganOn) {
  design_file file;
  design_file_init(file);
  file.line = "continued";
  file.line_number = 9;
  file.report_line = "NET first -";
  file.report_line_number = 8;
  file.field_start = 4;
  std::string console = console_output([&] {
    design_file_report_error(file, "Parsing NET command [From Read Neutral File]");
    design_file_report_message(file, "Error: own words!");
  });
  EXPECT_EQ(console,
            "# ! (000008) NET first -\n# !              ^\n# ! Error: Parsing NET command [From Read Neutral File]!\n"
            "# ! (000008) NET first -\n# ! Error: own words!\n");
}

}  // namespace
