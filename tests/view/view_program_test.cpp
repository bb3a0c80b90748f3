// quorbel-view as a user runs it: its command-line manners, its exit status, the reports it
// shares with quorbel, and the page it writes for the example board.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/program_runner.h"

namespace {

namespace fs = std::filesystem;

/// Copies the files of a directory of the project into the run's directory.
void copy_inputs(const fs::path& from, const fs::path& to) {
  for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
    if (entry.is_regular_file()) fs::copy_file(entry.path(), to / entry.path().filename());
  }
}

fs::path source_path(const char* relative) { return fs::path(QUORBEL_SOURCE_DIR) / relative; }

/// The console lines that report faults.
std::vector<std::string> reports(const std::string& console) {
  std::vector<std::string> lines;
  for (const std::string& line : text_lines(console)) {
    if (line.rfind("# ! ", 0) == 0) lines.push_back(line);
  }
  return lines;
}

/// The reports, and "(writing)" where the console says that the output is written.
std::vector<std::string> reports_and_writing(const std::string& console) {
  std::vector<std::string> lines;
  for (const std::string& line : text_lines(console)) {
    if (line.rfind("# ! ", 0) == 0) lines.push_back(line);
    if (line.rfind("#   Writing: ", 0) == 0) lines.push_back("(writing)");
  }
  return lines;
}

program_result run_view(const fs::path& directory, const std::vector<std::string>& words) {
  program_run_options options;
  options.program = QUORBEL_VIEW_BINARY;
  return program_run_in(directory, words, options);
}

/// The number of terminals a page holds: the length of its placement column.
std::string page_terminals(const std::string& page) {
  std::smatch found;
  std::regex pattern("<!--array id=terminal-placement kind=[a-z0-9]+ length=([0-9]+)");
  return std::regex_search(page, found, pattern) ? found[1].str() : "none";
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

}  // namespace

TEST(ViewProgram, CommandLineManners) {
  temporary_directory work;
  struct {
    std::vector<std::string> words;
    int status;
    const char* out;  ///< the beginning of standard output
    const char* err;  ///< a part of standard error
  } const cases[] = {
      {{"--help"}, 0, "usage: quorbel-view ARTWORK_ORDER TECH NEUTRAL [OUTPUT.html]\n", ""},
      {{"-h"}, 0, "usage: quorbel-view", ""},
      {{"a", "--help"}, 0, "usage: quorbel-view", ""},
      {{"--version"}, 0, "quorbel-view " QUORBEL_VERSION "\n", ""},
      {{}, 2, "", "quorbel-view: missing operands\n"},
      {{"a", "b"}, 2, "", "missing operands"},
      {{"a", "b", "c", "d", "e"}, 2, "", "too many operands"},
      {{"-x", "a", "b", "c"}, 2, "", "quorbel-view: unknown option: -x\nTry 'quorbel-view --help'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words.empty() ? "(no words)" : c.words[0]);
    program_result result = run_view(work.path, c.words);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out.rfind(c.out, 0), 0u) << result.out;
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
  }
  // Nothing was read or written.
  EXPECT_TRUE(fs::is_empty(work.path));
}

TEST(ViewProgram, ExampleBoardPageBesideTheNeutralFile) {
  temporary_directory work;
  copy_inputs(source_path("examples/board"), work.path);
  program_result result = run_view(work.path, {"order.rules", "tech.rules", "board.neutral"});
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_TRUE(reports(result.out).empty()) << result.out;
  EXPECT_NE(result.out.find("#   Writing: board.html [From Write Board Page]\n"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("#   Board page: 21 terminals (15 pins, 6 vias) [From Write Board Page]\n"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(page_terminals(file_text(work.path / "board.html")), "21");
  // quorbel writes as many terminals for the same board.
  program_result converted =
      program_run_in(work.path, {"order.rules", "tech.rules", "board.neutral", "board.terminals"});
  ASSERT_EQ(converted.status, 0);
  EXPECT_EQ(count_of(file_text(work.path / "board.terminals"), "terminal("), 21u);
}

TEST(ViewProgram, FaultsAreReportedAsQuorbelReportsThem) {
  for (const char* scenario :
       {"neutral_bad_lines", "rules_faulty_statements", "terminals_unknown_pad_and_quoted_names"}) {
    SCOPED_TRACE(scenario);
    temporary_directory work;
    copy_inputs(source_path("tests/scenarios") / scenario, work.path);
    program_result converted = program_run_in(work.path, board_words);
    program_result viewed = run_view(work.path, {"order.rules", "tech.rules", "board.neutral", "page.html"});
    ASSERT_TRUE(viewed.exited);
    EXPECT_EQ(viewed.status, 0);
    std::vector<std::string> expected = reports(converted.out);
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(reports(viewed.out), expected);
    // In the same order around the note that the output is written: the reports of the terminal
    // walk come after it, as the terminals are computed while they are written.
    EXPECT_EQ(reports_and_writing(viewed.out), reports_and_writing(converted.out));
    // The page shows what could be read: as many terminals as quorbel wrote.
    std::size_t terminals = count_of(file_text(work.path / "out.atf"), "terminal(");
    EXPECT_EQ(page_terminals(file_text(work.path / "page.html")), std::to_string(terminals));
  }
}

TEST(ViewProgram, FilesThatCannotBeOpenedOrWrittenEndWithStatusOne) {
  temporary_directory work;
  copy_inputs(source_path("examples/board"), work.path);
  struct {
    std::vector<std::string> words;
    const char* report;
    bool page_written;
  } const cases[] = {
      {{"order.rules", "missing.rules", "board.neutral", "a.html"}, "Can not open file: missing.rules", true},
      {{"order.rules", "tech.rules", "missing.neutral", "b.html"}, "Can not open file: missing.neutral", true},
      {{"order.rules", "tech.rules", "board.neutral", "no_dir/c.html"}, "Can not open file: no_dir/c.html", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words[3]);
    program_result result = run_view(work.path, c.words);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.out.find(std::string("# ! Error: ") + c.report + " [From File I/O]!"), std::string::npos)
        << result.out;
    EXPECT_EQ(fs::exists(work.path / c.words[3]), c.page_written);
  }
}
