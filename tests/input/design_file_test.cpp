/*
 * Tests the design_file line reader, its opening in each mode, its blank and continuation checks
 * and its console error reports. Inputs are written to the scratch folder and opened as the
 * fixture opens them: init, path, mode, continuation character, then open. console_output captures
 * what a call prints, so messages are compared whole. A failed write is reported by
 * design_file_close returning false.
 */
#include "input/design_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "design_file_fixture.h"
#include "support/console_sink.h"

namespace {

std::vector<std::string> read_all_lines(design_file& file) {
  std::vector<std::string> lines;
  while (design_file_next_line(file)) lines.push_back(file.line);
  return lines;
}

struct line_case {
  const char* label;
  std::string content;
  std::vector<std::string> lines;
};

TEST(DesignFileLines, ReadsEveryLineWhole) {
  const std::string long_1280(1280, 'x');
  std::string very_long(300000, 'a');
  very_long[150000] = 'b';
  // Lines end at LF, and CRs are dropped only at a line's end. NUL bytes vanish anywhere, a last
  // line without LF still counts, and an empty file gives no line. The 300000-character line has a
  // b in its middle, so a lost or repeated stretch shows.
  const line_case cases[] = {
      {"plain", "a\nb c\n", {"a", "b c"}},
      {"last line without line feed", "a\nb", {"a", "b"}},
      {"empty file", "", {}},
      {"lone line feed", "\n", {""}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"stray CRs at the end go, inner ones stay", "a\rb\r\r\n\r\n", {"a\rb", ""}},
      {"only CRs", "\r\r", {""}},
      {"NUL bytes vanish", std::string("a\0b\n\0\nc\0", 8), {"ab", "", "c"}},
      {"a line of 1280 characters", long_1280 + "\ny\n", {long_1280, "y"}},
      {"a line of 1281 characters", long_1280 + "z\ny", {long_1280 + "z", "y"}},
      {"a much longer line", very_long + "\r\nend", {very_long, "end"}},
      {"bytes above 127", "\xff\xfe \x80\n", {"\xff\xfe \x80"}},
  };
  for (const line_case& c : cases) {
    design_file file;
    open_test_input(file, c.content);
    EXPECT_EQ(read_all_lines(file), c.lines) << c.label;
    // line_number counts the lines read, so after the end it equals their number.
    EXPECT_EQ(file.line_number, c.lines.size()) << c.label;
    EXPECT_TRUE(design_file_close(file)) << c.label;
  }
}

TEST(DesignFileLines, EndOfFileLeavesTheRecordAsItWas) {
  design_file file;
  open_test_input(file, "first\nsecond");
  ASSERT_TRUE(design_file_next_line(file));
  ASSERT_TRUE(design_file_next_line(file));
  file.position = 3;
  file.field_start = 2;
  // Past the end, even on a second call, the last line, its number and both positions stay as they
  // were.
  EXPECT_FALSE(design_file_next_line(file));
  EXPECT_FALSE(design_file_next_line(file));
  EXPECT_EQ(file.line, "second");
  EXPECT_EQ(file.line_number, 2u);
  EXPECT_EQ(file.position, 3u);
  EXPECT_EQ(file.field_start, 2u);
}

TEST(DesignFileLines, NextLineStartsAtTheBeginning) {
  design_file file;
  open_test_input(file, "abc\ndef\n");
  ASSERT_TRUE(design_file_next_line(file));
  // Positions are left as a parser might leave them; reading the next line must reset both to 0.
  file.position = 2;
  file.field_start = 1;
  ASSERT_TRUE(design_file_next_line(file));
  EXPECT_EQ(file.position, 0u);
  EXPECT_EQ(file.field_start, 0u);
}

TEST(DesignFileOpen, InitClearsEverything) {
  design_file file;
  file.path = "x";
  file.status = 1;
  file.mode = 4;
  file.line = "y";
  file.line_number = 9;
  file.field_start = 3;
  file.position = 4;
  file.continuation_char = '-';
  // Every field is set first so init is seen to clear each one.
  design_file_init(file);
  EXPECT_EQ(file.stream, nullptr);
  EXPECT_EQ(file.path, "");
  EXPECT_EQ(file.status, 0u);
  EXPECT_EQ(file.mode, 0);
  EXPECT_EQ(file.line, "");
  EXPECT_EQ(file.line_number, 0u);
  EXPECT_EQ(file.field_start, 0u);
  EXPECT_EQ(file.position, 0u);
  EXPECT_EQ(file.continuation_char, 0);
}

/// Opens the path in the mode and returns what the console said.
std::string open_and_capture(design_file& file, const std::string& path, int16_t mode) {
  design_file_init(file);
  design_file_set_path(file, path);
  design_file_set_mode(file, mode);
  return console_output([&] { design_file_open(file); });
}

TEST(DesignFileOpen, RefusesWhatCannotBeRead) {
  const std::string folder = scratch_folder().string();
  const std::string missing = (scratch_folder() / "no_such_file.neu").string();
  struct open_case {
    const char* label;
    std::string path;
    int16_t mode;
  } cases[] = {
      {"missing input", missing, open_read_text},
      {"missing binary input", missing, open_read_binary},
      {"directory as input", folder, open_read_text},
      {"directory as binary input", folder, open_read_binary},
      {"directory as output", folder, open_write_replace},
      {"no such mode", write_test_file("x"), 7},
      {"mode zero", write_test_file("x"), 0},
  };
  for (const open_case& c : cases) {
    design_file file;
    std::string console = open_and_capture(file, c.path, c.mode);
    // Each refusal, including the unknown modes 7 and 0, prints one message, leaves the stream
    // null and sets the open-failed status. Reading then gives no line and close still returns
    // true.
    EXPECT_EQ(console, "# ! Error: Can not open file: " + c.path + " [From File I/O]!\n") << c.label;
    EXPECT_EQ(file.stream, nullptr) << c.label;
    EXPECT_EQ(file.status, design_file_open_failed) << c.label;
    EXPECT_FALSE(design_file_next_line(file)) << c.label;
    EXPECT_TRUE(design_file_close(file)) << c.label;
  }
}

std::string read_whole(const std::string& path) {
  design_file file;
  design_file_init(file);
  design_file_set_path(file, path);
  design_file_set_mode(file, open_read_binary);
  design_file_open(file);
  std::string all;
  while (design_file_next_line(file)) all += file.line + "|";
  design_file_close(file);
  return all;
}

void write_through(design_file& file, const char* text) {
  std::fputs(text, file.stream);
  EXPECT_TRUE(design_file_close(file));
}

TEST(DesignFileOpen, WritingModes) {
  const std::string path = write_test_file("old\n");
  design_file file;

  // open_write_new refuses an existing file with its own message but leaves status 0, and the old
  // content is kept.
  EXPECT_EQ(open_and_capture(file, path, open_write_new),
            "# ! Error: File " + path + " already exists: Use replace switch to overwrite [From File I/O]!\n");
  EXPECT_EQ(file.stream, nullptr);
  EXPECT_EQ(file.status, 0u);
  EXPECT_EQ(read_whole(path), "old|");

  // Append writes behind the old text, and both replace modes start the file afresh. Once the file
  // is removed, open_write_new succeeds.
  ASSERT_EQ(open_and_capture(file, path, open_append_text), "");
  write_through(file, "more\n");
  EXPECT_EQ(read_whole(path), "old|more|");

  ASSERT_EQ(open_and_capture(file, path, open_write_replace), "");
  write_through(file, "new\n");
  EXPECT_EQ(read_whole(path), "new|");

  ASSERT_EQ(open_and_capture(file, path, open_write_binary), "");
  write_through(file, "bin\n");
  EXPECT_EQ(read_whole(path), "bin|");

  std::filesystem::remove(path);
  ASSERT_EQ(open_and_capture(file, path, open_write_new), "");
  write_through(file, "fresh");
  EXPECT_EQ(read_whole(path), "fresh|");
}

TEST(DesignFileOpen, CloseTellsOfAFailedWrite) {
  // /dev/full accepts the open but fails the write when it is flushed at close. Close then returns
  // false and nulls the stream, and a second close returns true.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  design_file file;
  ASSERT_EQ(open_and_capture(file, "/dev/full", open_write_replace), "");
  std::fputs("cannot land\n", file.stream);
  EXPECT_FALSE(design_file_close(file));
  EXPECT_EQ(file.stream, nullptr);
  EXPECT_TRUE(design_file_close(file));
}

TEST(DesignFileBlank, LineAndRest) {
  // The line check looks at the whole line, the rest check only from position on. \v, \f and \r
  // count as blank, and a position at or past the end leaves a blank rest, as NET at 3 and 7 show.
  struct blank_case {
    std::string line;
    std::size_t position;
    bool line_blank;
    bool rest_blank;
  } cases[] = {
      {"", 0, true, true},           {" \t \t", 0, true, true},     {" \v\f\r", 2, true, true}, {" a", 0, false, false},
      {"NET A  \t", 5, false, true}, {"NET A  x", 5, false, false}, {"NET", 3, false, true},    {"NET", 7, false, true},
  };
  for (const blank_case& c : cases) {
    design_file file;
    design_file_init(file);
    file.line = c.line;
    file.position = c.position;
    EXPECT_EQ(design_file_line_is_blank(file), c.line_blank) << '"' << c.line << '"';
    EXPECT_EQ(design_file_rest_is_blank(file), c.rest_blank) << '"' << c.line << '"';
  }
}

TEST(DesignFileContinuation, FollowsOnlyAFinalFreeStandingMark) {
  // The next line is read only when position stands on the mark, with a blank or tab before it and
  // only white space after it. line_number then becomes 2, the line is B and both positions reset
  // to 0. In every other case the result is still true and nothing moves; false comes when the
  // mark asks for a line the file lacks.
  struct continuation_case {
    const char* label;
    std::string content;
    std::size_t position;
    char mark;
    bool result;
    uint32_t line_number;  // after the check
  } cases[] = {
      {"continues", "A -\nB\n", 2, '-', true, 2},
      {"blanks after the mark", "A - \t\r\nB\n", 2, '-', true, 2},
      {"tab before the mark", "A\t-\nB\n", 2, '-', true, 2},
      {"glued to a word", "A-\nB\n", 1, '-', true, 1},
      {"text after the mark", "A - x\nB\n", 2, '-', true, 1},
      {"not at the mark", "A -\nB\n", 1, '-', true, 1},
      {"at the start of the line", "-\nB\n", 0, '-', true, 1},
      {"no continuation character", "A -\nB\n", 2, 0, true, 1},
      {"another continuation character", "A +\nB\n", 2, '+', true, 2},
      {"past the end of the line", "A -\nB\n", 9, '-', true, 1},
      {"needed on the last line", "A -\n", 2, '-', false, 1},
  };
  for (const continuation_case& c : cases) {
    design_file file;
    open_test_input(file, c.content, c.mark);
    ASSERT_TRUE(design_file_next_line(file));
    file.position = c.position;
    file.field_start = c.position;
    EXPECT_EQ(design_file_continue_line(file), c.result) << c.label;
    EXPECT_EQ(file.line_number, c.line_number) << c.label;
    if (c.line_number == 2) {
      EXPECT_EQ(file.line, "B") << c.label;
      EXPECT_EQ(file.position, 0u) << c.label;
      EXPECT_EQ(file.field_start, 0u) << c.label;
    } else {
      EXPECT_EQ(file.position, c.position) << c.label;
    }
  }
}

std::string report(const std::string& line, uint32_t line_number, std::size_t field_start, std::string_view text) {
  design_file file;
  design_file_init(file);
  file.line = line;
  file.line_number = line_number;
  file.field_start = field_start;
  return console_output([&] { design_file_report_error(file, text); });
}

TEST(DesignFileReport, LineCaretAndMessage) {
  // The number is zero-padded to six digits and widens beyond that. The caret line holds one blank
  // per character of the parenthesised number and its following blank, plus field_start blanks.
  // For (000012) that is 9 + 3 = 12 blanks, putting ^ under the end of NET.
  EXPECT_EQ(report("NET", 12, 3, "Parsing NET command [From Read Neutral File]"),
            "# ! (000012) NET\n"
            "# !             ^\n"
            "# ! Error: Parsing NET command [From Read Neutral File]!\n");
  EXPECT_EQ(report("N_PIN A x", 7, 0, "Bad"),
            "# ! (000007) N_PIN A x\n"
            "# !          ^\n"
            "# ! Error: Bad!\n");
  EXPECT_EQ(report("C 1", 1234567, 2, "Wide"),
            "# ! (1234567) C 1\n"
            "# !            ^\n"
            "# ! Error: Wide!\n");
  EXPECT_EQ(report("", 0, 0, ""),
            "# ! (000000) \n"
            "# !          ^\n"
            "# ! Error: !\n");
}

TEST(DesignFileReport, LongLinesAreCutAtTheMessageLimit) {
  const std::string line(5000, 'q');
  // 1277 characters of text: "(000003) " and 1268 characters of the line.
  const std::string expected_line = "# ! (000003) " + line.substr(0, 1268) + "\n";
  // At field_start 1267, 9 + 1267 blanks and the caret still fit.
  EXPECT_EQ(report(line, 3, 1267, "Cut"), expected_line + "# ! " + std::string(9 + 1267, ' ') + "^\n# ! Error: Cut!\n");
  // A caret beyond the limit is cut away with the blanks before it.
  EXPECT_EQ(report(line, 3, 1268, "Cut"), expected_line + "# ! " + std::string(1277, ' ') + "\n# ! Error: Cut!\n");
  EXPECT_EQ(report(line, 3, 4000, "Cut"), expected_line + "# ! " + std::string(1277, ' ') + "\n# ! Error: Cut!\n");

  design_file file;
  design_file_init(file);
  file.line = line;
  file.line_number = 3;
  // design_file_report_line prints the same cut line, with no caret or message.
  EXPECT_EQ(console_output([&] { design_file_report_line(file); }), expected_line);
}

}  // namespace
