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
      {{"--help"}, 0, "usage: quorbel-view [--against OLD_NEUTRAL [--against-order FILE] [--against-tech FILE]]\n", ""},
      {{"-h"}, 0, "usage: quorbel-view", ""},
      {{"a", "--help"}, 0, "usage: quorbel-view", ""},
      {{"--version"}, 0, "quorbel-view " QUORBEL_VERSION "\n", ""},
      {{}, 2, "", "quorbel-view: missing operands\n"},
      {{"a", "b"}, 2, "", "missing operands"},
      {{"a", "b", "c", "d", "e"}, 2, "", "too many operands"},
      {{"-x", "a", "b", "c"}, 2, "", "quorbel-view: unknown option: -x\nTry 'quorbel-view --help'"},
      {{"a", "b", "c", "--against"}, 2, "", "quorbel-view: option --against needs a file\n"},
      {{"--against=", "a", "b", "c"}, 2, "", "option --against needs a file"},
      {{"--against-order", "x", "a", "b", "c"}, 2, "", "--against-order and --against-tech go with --against"},
      {{"--against-tech=x", "a", "b", "c"}, 2, "", "go with --against"},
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

TEST(ViewProgram, ComparesTwoRevisionsAndSumsUpOnTheConsole) {
  temporary_directory work;
  copy_inputs(source_path("examples/board"), work.path);
  // The new revision: one pin moved, one pad swapped, one via gone and one new.
  std::string text = file_text(work.path / "board.neutral");
  for (auto [from, to] : {std::pair<std::string, std::string>{"C_PIN 1 850 1050", "C_PIN 1 860 1050"},
                          {"C_PIN 1 1500 1970 -1 2 270 SOFF", "C_PIN 1 1500 1970 -1 2 270 S50X20"},
                          {"N_VIA 1800 1300 VSEG 5 6", "N_VIA 1900 1300 VSEG 5 6"}}) {
    std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  }
  ASSERT_TRUE(write_file_text((work.path / "new.neutral").string(), text));
  program_result result =
      run_view(work.path, {"--against", "board.neutral", "order.rules", "tech.rules", "new.neutral", "page.html"});
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(result.out,
            "quorbel-view: order.rules tech.rules new.neutral\n"
            "#   Old revision: order.rules tech.rules board.neutral [From Compare Revisions]\n"
            "#   Reading: order.rules [From Read Artwork Order File]\n"
            "#   Reading: tech.rules [From Read Physical Rule File]\n"
            "#   Reading: board.neutral [From Read Neutral File]\n"
            "#   New revision: order.rules tech.rules new.neutral [From Compare Revisions]\n"
            "#   Reading: order.rules [From Read Artwork Order File]\n"
            "#   Reading: tech.rules [From Read Physical Rule File]\n"
            "#   Reading: new.neutral [From Read Neutral File]\n"
            "#   Writing: page.html [From Write Board Page]\n"
            "#   Board page: 21 terminals (15 pins, 6 vias) [From Write Board Page]\n"
            "#   1 added, 1 removed, 1 moved, 1 changed, 18 unchanged [From Compare Revisions]\n");
  EXPECT_EQ(page_terminals(file_text(work.path / "page.html")), "21");

  // The page may not replace an input of the old revision either: refused, the file kept.
  std::string old_text = file_text(work.path / "board.neutral");
  program_result refused =
      run_view(work.path, {"--against", "board.neutral", "order.rules", "tech.rules", "new.neutral", "board.neutral"});
  ASSERT_TRUE(refused.exited);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.out.find("# ! Error: Output file is also an input file: board.neutral [From Write Board Page]!"),
            std::string::npos)
      << refused.out;
  EXPECT_EQ(file_text(work.path / "board.neutral"), old_text);

  // An old revision that cannot be read ends with status 1, as an input of the new one would.
  program_result missing =
      run_view(work.path, {"--against", "gone.neutral", "order.rules", "tech.rules", "new.neutral", "page.html"});
  ASSERT_TRUE(missing.exited);
  EXPECT_EQ(missing.status, 1) << missing.out;
}
