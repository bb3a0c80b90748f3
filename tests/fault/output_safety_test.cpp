// A run that fails, is cut short or is fed hostile surroundings never costs the user a file: the
// artwork terminal file replaces an existing one only whole, never overwrites an input, and is not
// written from inputs read only in part; the console cannot be taken over by what it echoes.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "ground/memory.h"
#include "ground/pending_file.h"
#include "support/program_runner.h"

namespace {

namespace fs = std::filesystem;

const std::string order_rules = "$$attribute(ARTWORK_01_LAYER_DEFINITION, \"SIGNAL_1\");\n";
const std::string tech_rules = "$$define_physical_layer(1, TOP, SIGNAL_1);\n";

/// A board of one through via pad and `vias` vias on it: about 80 bytes of output per via.
std::string via_board(int vias) {
  std::string neutral = "PAD VIA V1 THRU none\nP_SHAPE V1 TOP CIRCLE 10\nNET N1\n";
  for (int via = 0; via < vias; ++via) neutral += "N_VIA " + std::to_string(via) + " 0 V1 1 1\n";
  return neutral;
}

/// Writes the three inputs of a board into the folder.
void write_board(const fs::path& folder, const std::string& neutral) {
  write_file_text(folder / "order.rules", order_rules);
  write_file_text(folder / "tech.rules", tech_rules);
  write_file_text(folder / "board.neutral", neutral);
}

/// The names in the folder other than the given ones: a temporary file left behind shows here.
std::vector<std::string> other_names(const fs::path& folder, const std::vector<std::string>& known) {
  std::vector<std::string> others;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    if (std::find(known.begin(), known.end(), name) == known.end()) others.push_back(name);
  }
  return others;
}

/// The output of an undisturbed run of the board in a folder of its own.
std::string plain_output(const std::string& neutral) {
  temporary_directory work;
  write_board(work.path, neutral);
  program_run_in(work.path, board_words);
  return file_text(work.path / "out.atf");
}

TEST(OutputSafety, AnOutputThatIsAnInputIsRefused) {
  // The same path, a symbolic link to an input and a hard link of one all name the input itself.
  struct same_file_case {
    const char* how;
    const char* output;
    const char* input;  // the input the output names
  } cases[] = {
      {"the neutral file's own path", "board.neutral", "board.neutral"},
      {"a symbolic link to the tech file", "link.atf", "tech.rules"},
      {"a hard link of the artwork order file", "hard.atf", "order.rules"},
      {"the neutral file through its folder", "./sub/../board.neutral", "board.neutral"},
  };
  for (const same_file_case& c : cases) {
    SCOPED_TRACE(c.how);
    temporary_directory work;
    write_board(work.path, via_board(2));
    fs::create_directory(work.path / "sub");
    fs::create_symlink("tech.rules", work.path / "link.atf");
    fs::create_hard_link(work.path / "order.rules", work.path / "hard.atf");
    std::string before = file_text(work.path / c.input);
    program_result result = program_run_in(work.path, {"order.rules", "tech.rules", "board.neutral", c.output});
    expect_exit_zero(result);
    std::string refusal = std::string("# ! Error: Output file is also an input file: ") + c.output +
                          " [From Write Artwork Terminal File]!\n";
    ASSERT_GE(result.out.size(), refusal.size());
    EXPECT_EQ(result.out.substr(result.out.size() - refusal.size()), refusal);
    EXPECT_EQ(result.out.find("Writing:"), std::string::npos);
    EXPECT_EQ(file_text(work.path / c.input), before);
  }
}

TEST(OutputSafety, AFailedWriteLeavesTheExistingOutputWhole) {
  // A file-size limit fails the writes half way, as a full disk does; the run is not killed for
  // it, tells the failure, and the good output of an earlier run stays as it was.
  temporary_directory work;
  write_board(work.path, via_board(5000));
  write_file_text(work.path / "out.atf", "the output of an earlier run\n");
  program_run_options options;
  options.file_size_limit = 64 << 10;
  program_result result = program_run_in(work.path, board_words, options);
  expect_exit_zero(result);
  const std::string tail =
      "#   Writing: out.atf [From Write Artwork Terminal File]\n"
      "# ! Error: Can not write file: out.atf [From File I/O]!\n";
  ASSERT_GE(result.out.size(), tail.size());
  EXPECT_EQ(result.out.substr(result.out.size() - tail.size()), tail);
  EXPECT_EQ(file_text(work.path / "out.atf"), "the output of an earlier run\n");
  EXPECT_EQ(other_names(work.path, board_words), std::vector<std::string>{});
}

TEST(OutputSafety, AReplacedOutputKeepsItsPermissionsAndItsLink) {
  temporary_directory work;
  write_board(work.path, via_board(3));
  std::string expected = output_without_date(plain_output(via_board(3)));
  fs::create_directory(work.path / "kept");
  write_file_text(work.path / "kept" / "real.atf", "old\n");
  ::chmod((work.path / "kept" / "real.atf").c_str(), 0640);
  fs::create_symlink("kept/real.atf", work.path / "out.atf");
  program_result result = program_run_in(work.path, board_words);
  expect_exit_zero(result);
  EXPECT_TRUE(fs::is_symlink(work.path / "out.atf"));
  EXPECT_EQ(output_without_date(file_text(work.path / "kept" / "real.atf")), expected);
  struct stat info {};
  ASSERT_EQ(::stat((work.path / "kept" / "real.atf").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(other_names(work.path / "kept", {"real.atf"}), std::vector<std::string>{});
  EXPECT_EQ(other_names(work.path, board_words), std::vector<std::string>{"kept"});
}

TEST(OutputSafety, AnOutputThatIsNoRegularFileIsWrittenInPlace) {
  // A device or a pipe is never replaced by a file of the same name.
  temporary_directory work;
  write_board(work.path, via_board(3));
  program_result result = program_run_in(work.path, {"order.rules", "tech.rules", "board.neutral", "/dev/null"});
  expect_exit_zero(result);
  EXPECT_EQ(result.out.find("# ! "), std::string::npos) << result.out;
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST(OutputSafety, AnInputThatFailsToReadIsReportedAndNothingIsWritten) {
  // Reading /proc/self/mem from its start fails at once; the other inputs are read as usual.
  for (int failing = 0; failing < 3; ++failing) {
    SCOPED_TRACE(failing);
    temporary_directory work;
    write_board(work.path, via_board(1));
    write_file_text(work.path / "out.atf", "kept\n");
    std::vector<std::string> words = board_words;
    words[static_cast<std::size_t>(failing)] = "/proc/self/mem";
    program_result result = program_run_in(work.path, words);
    expect_exit_zero(result);
    EXPECT_NE(result.out.find("# ! Error: Can not read file: /proc/self/mem [From File I/O]!\n"), std::string::npos)
        << result.out;
    // Every input is opened and read, the failing one up to its failure.
    std::size_t notes = 0;
    for (std::size_t at = result.out.find("#   Reading: "); at != std::string::npos;
         at = result.out.find("#   Reading: ", at + 1)) {
      ++notes;
    }
    EXPECT_EQ(notes, 3u);
    EXPECT_EQ(result.out.find("Writing:"), std::string::npos);
    EXPECT_EQ(file_text(work.path / "out.atf"), "kept\n");
  }
}

/// Runs the board under a disturbed console and checks that the output is what an undisturbed
/// run writes.
void expect_whole_output_under(const std::string& neutral, const program_run_options& disturbance) {
  temporary_directory work;
  write_board(work.path, neutral);
  std::string expected = output_without_date(plain_output(neutral));
  program_result result = program_run_in(work.path, board_words, disturbance);
  expect_exit_zero(result);
  EXPECT_EQ(output_without_date(file_text(work.path / "out.atf")), expected);
}

TEST(OutputSafety, AClosedStandardOutputNeverTakesTheOutputsPlace) {
  // Pads of an unknown kind are reported while the output is written: with standard output
  // closed, the output file would take its number and these reports would land in it.
  std::string neutral = via_board(3);
  for (int pad = 0; pad < 300; ++pad) {
    neutral += "PAD WIRE W" + std::to_string(pad) + " THRU none\nN_VIA 0 0 W" + std::to_string(pad) + " 1 1\n";
  }
  program_run_options options;
  options.close_output = true;
  expect_whole_output_under(neutral, options);
}

TEST(OutputSafety, AConsoleReaderGoneAwayDoesNotStopTheRun) {
  // Many reports meet a pipe nobody reads: the console writes are dropped, the output is whole.
  std::string neutral = via_board(20);
  for (int line = 0; line < 20000; ++line) neutral += "N_VIA x\n";
  program_run_options options;
  options.output_reader_gone = true;
  expect_whole_output_under(neutral, options);
}

TEST(ConsoleSafety, AnOperandCannotForgeAConsoleLine) {
  // A line feed or an escape in a name is shown as "?", inside the one line that cites it.
  temporary_directory work;
  write_board(work.path, via_board(1));
  program_result result =
      program_run_in(work.path, {"no\n# ! Error: forged", "tech.rules", "board.neutral\x1b[2J", "out.atf"});
  expect_exit_zero(result);
  EXPECT_NE(result.out.find("quorbel: no?# ! Error: forged tech.rules board.neutral?[2J\n"), std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("# ! Error: Can not open file: no?# ! Error: forged [From File I/O]!\n"),
            std::string::npos);
  EXPECT_EQ(result.out.find("\n# ! Error: forged"), std::string::npos);
  EXPECT_EQ(result.out.find('\x1b'), std::string::npos);
}

// The pending temporary file goes when the process ends before renaming it, by a signal or by
// memory running out; a signal the caller ignores stays ignored.
TEST(PendingFile, RemovedWhenTheRunEndsEarly) {
  struct ending_case {
    const char* how;
    int signal_number;  // 0: memory runs out
    bool ignored;       // the signal is ignored before the file becomes pending
  } cases[] = {
      {"interrupt", SIGINT, false},   {"termination", SIGTERM, false},        {"hang-up", SIGHUP, false},
      {"memory exhausted", 0, false}, {"ignored termination", SIGTERM, true},
  };
  for (const ending_case& c : cases) {
    SCOPED_TRACE(c.how);
    temporary_directory work;
    fs::path pending = work.path / "pending";
    write_file_text(pending, "half");
    pid_t child = ::fork();
    if (child == 0) {
      // The out-of-memory message goes to the console, not into the test's own output.
      ::dup2(::open("/dev/null", O_WRONLY), 1);
      if (c.ignored) std::signal(c.signal_number, SIG_IGN);
      pending_file_set(pending.c_str());
      if (c.signal_number == 0) memory_exhausted();
      ::raise(c.signal_number);
      ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (c.ignored) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
      EXPECT_TRUE(fs::exists(pending));
    } else if (c.signal_number == 0) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      EXPECT_FALSE(fs::exists(pending));
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal_number);
      EXPECT_FALSE(fs::exists(pending));
    }
  }
}

TEST(PendingFile, ClearedFileStaysAndTheSignalsActAsBefore) {
  temporary_directory work;
  fs::path kept = work.path / "kept";
  write_file_text(kept, "whole");
  pid_t child = ::fork();
  if (child == 0) {
    pending_file_set(kept.c_str());
    pending_file_clear();
    ::raise(SIGTERM);
    ::_exit(3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_EQ(file_text(kept), "whole");
}

}  // namespace
