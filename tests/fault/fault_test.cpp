// Faults from the program's surroundings: inputs that are directories, FIFOs that end at once or
// files it may not read, an output it cannot create, and standard input that ends or is closed
// at each prompt. Every case ends with status 0, its own message, and no stray file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/program_runner.h"

namespace {

namespace fs = std::filesystem;

// The artwork terminal file of a design without terminals, from its fifth header line on.
std::string empty_output_body() {
  return "artwork_database()\n  {\n    database_units()\n    artwork_layers()\n      {\n      }\n"
         "    terminals()\n      {\n      }\n  }\n";
}

// Opens each FIFO for writing as soon as its reader has it open, whatever the order, and closes
// it at once: the reader sees a file that ends before its first byte.
void end_fifos_at_once(const std::vector<fs::path>& fifos, std::vector<bool>& ended) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::size_t left = fifos.size();
  while (left > 0 && std::chrono::steady_clock::now() < deadline) {
    for (std::size_t i = 0; i < fifos.size(); ++i) {
      if (ended[i]) continue;
      int fd = ::open(fifos[i].c_str(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) continue;
      ::close(fd);
      ended[i] = true;
      --left;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

TEST(FaultInput, DirectoriesAsInputsAreReportedAndTheJobGoesOn) {
  temporary_directory work;
  for (const char* name : {"order.d", "tech.d", "board.d"}) fs::create_directory(work.path / name);
  program_result result = program_run_in(work.path, {"order.d", "tech.d", "board.d", "out.atf"});
  expect_clean_end(result);
  EXPECT_EQ(console_after_echo(result.out),
            "# ! Error: Can not open file: order.d [From File I/O]!\n"
            "# ! Error: Can not open file: tech.d [From File I/O]!\n"
            "# ! Error: Can not open file: board.d [From File I/O]!\n"
            "#   Writing: out.atf [From Write Artwork Terminal File]\n");
  std::string output = file_text(work.path / "out.atf");
  ASSERT_GE(output.size(), empty_output_body().size());
  EXPECT_EQ(output.substr(output.size() - empty_output_body().size()), empty_output_body());
}

TEST(FaultInput, FifosThatEndAtOnceReadAsEmptyFiles) {
  temporary_directory work;
  std::vector<fs::path> fifos = {work.path / "order.fifo", work.path / "tech.fifo", work.path / "board.fifo"};
  for (const fs::path& fifo : fifos) ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << fifo;
  std::vector<bool> ended(fifos.size(), false);
  std::thread writer(end_fifos_at_once, std::cref(fifos), std::ref(ended));
  program_run_options options;
  options.timeout_seconds = 90;
  program_result result = program_run_in(work.path, {"order.fifo", "tech.fifo", "board.fifo", "out.atf"}, options);
  writer.join();
  expect_clean_end(result);
  EXPECT_EQ(ended, std::vector<bool>(fifos.size(), true));
  EXPECT_EQ(console_after_echo(result.out),
            "#   Reading: order.fifo [From Read Artwork Order File]\n"
            "#   Reading: tech.fifo [From Read Physical Rule File]\n"
            "#   Reading: board.fifo [From Read Neutral File]\n"
            "#   Writing: out.atf [From Write Artwork Terminal File]\n");
  EXPECT_TRUE(fs::exists(work.path / "out.atf"));
}

// Reading is refused by the file's rights; as root the program runs as another user, since
// root reads any file whatever its rights.
TEST(FaultInput, UnreadableInputIsReportedAndTheJobGoesOn) {
  other_user_run shared;
  if (!shared.unusable.empty()) GTEST_SKIP() << shared.unusable;
  const fs::path& work = shared.work;
  write_file_text(work / "order.rules", "");
  write_file_text(work / "tech.rules", "$$define_physical_layer(1, TOP, SIGNAL_TOP);\n");
  write_file_text(work / "board.neutral", "B_UNITS MM\n");
  fs::permissions(work / "order.rules", fs::perms::owner_read | fs::perms::others_read);
  fs::permissions(work / "board.neutral", fs::perms::owner_read | fs::perms::others_read);
  fs::permissions(work / "tech.rules", fs::perms::none);
  program_result result = program_run(shared, board_words);
  expect_clean_end(result);
  EXPECT_EQ(console_after_echo(result.out),
            "#   Reading: order.rules [From Read Artwork Order File]\n"
            "# ! Error: Can not open file: tech.rules [From File I/O]!\n"
            "#   Reading: board.neutral [From Read Neutral File]\n"
            "#   Writing: out.atf [From Write Artwork Terminal File]\n");
  EXPECT_NE(file_text(work / "out.atf").find("    database_units(@mm)\n"), std::string::npos);
}

// An output that cannot be created: nothing is written, no note claims it was, no file appears.
TEST(FaultOutput, UncreatableOutputIsReportedAndNothingIsWritten) {
  struct output_case {
    const char* label;
    const char* path;
  };
  const output_case cases[] = {
      {"folder without write rights", "locked/out.atf"},
      {"folder that is a file", "board.neutral/out.atf"},
      {"missing folder", "missing/out.atf"},
      {"output that is a folder", "locked"},
  };
  for (const output_case& entry : cases) {
    SCOPED_TRACE(entry.label);
    other_user_run shared;
    if (!shared.unusable.empty()) GTEST_SKIP() << shared.unusable;
    const fs::path& work = shared.work;
    write_file_text(work / "board.neutral", "");
    fs::permissions(work / "board.neutral", fs::perms::owner_read | fs::perms::others_read);
    fs::create_directory(work / "locked");
    fs::permissions(work / "locked",
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read | fs::perms::others_exec);
    program_result result = program_run(shared, {"none.rules", "none.rules", "board.neutral", entry.path});
    expect_clean_end(result);
    EXPECT_EQ(console_after_echo(result.out),
              "# ! Error: Can not open file: none.rules [From File I/O]!\n"
              "# ! Error: Can not open file: none.rules [From File I/O]!\n"
              "#   Reading: board.neutral [From Read Neutral File]\n"
              "# ! Error: Can not open file: " +
                  std::string(entry.path) + " [From File I/O]!\n");
    EXPECT_TRUE(fs::is_empty(work / "locked"));
  }
}

// A full disk fails the writes well before the end of an output larger than the write buffer:
// the failure is told once, when the file is closed, not once per block.
TEST(FaultOutput, FullDiskIsReportedOnceForAnOutputLargerThanItsBuffer) {
  temporary_directory work;
  std::string neutral = "PAD PIN P THRU none TOP TOP\nP_SHAPE P TOP CIRCLE 10\nCOMP U1 G V T 0 0 0 0\n";
  for (int pin = 0; pin < 40000; ++pin) neutral += "C_PIN " + std::to_string(pin) + " 1 2 -1 1 90 P N\n";
  write_file_text(work.path / "board.neutral", neutral);
  write_file_text(work.path / "order.rules", "");
  write_file_text(work.path / "tech.rules", "");
  program_result result = program_run_in(work.path, {"order.rules", "tech.rules", "board.neutral", "/dev/full"});
  expect_clean_end(result);
  EXPECT_EQ(console_after_echo(result.out),
            "#   Reading: order.rules [From Read Artwork Order File]\n"
            "#   Reading: tech.rules [From Read Physical Rule File]\n"
            "#   Reading: board.neutral [From Read Neutral File]\n"
            "#   Writing: /dev/full [From Write Artwork Terminal File]\n"
            "# ! Error: Can not write file: /dev/full [From File I/O]!\n");
}

// Standard input ends at the first, second, third or fourth prompt: a line feed closes the
// prompt, the exit note follows, and no file is opened or written.
TEST(FaultPrompt, EndOfInputAtEveryPromptEndsTheRun) {
  const std::string prompts[] = {
      "#   Enter artwork_order_file operand <artwork_order_file>: ",
      "#   Enter tech_file operand <tech_file>: ",
      "#   Enter neutral_file operand <neutral_file>: ",
      "#   Enter artwork_terminal_file operand <artwork_terminal_file>: ",
  };
  const char* replies[] = {"order.rules\n", "tech.rules\n", "board.neutral\n"};
  const std::string exit_note = "#   Note: Exiting quorbel utility [From Program Control]\n";
  for (std::size_t answered = 0; answered < 4; ++answered) {
    SCOPED_TRACE("replies given: " + std::to_string(answered));
    temporary_directory work;
    temporary_directory feed;
    std::string input;
    for (std::size_t i = 0; i < answered; ++i) input += replies[i];
    write_file_text(feed.path / "stdin", input);
    program_run_options options;
    options.input = feed.path / "stdin";
    program_result result = program_run_in(work.path, {}, options);
    expect_clean_end(result);
    std::string expected;
    for (std::size_t i = 0; i <= answered; ++i) expected += prompts[i];
    EXPECT_EQ(result.out, expected + "\n" + exit_note);
    EXPECT_TRUE(fs::is_empty(work.path));
  }
}

TEST(FaultPrompt, ClosedStandardInputEndsTheRunAtTheFirstPrompt) {
  temporary_directory work;
  program_run_options options;
  options.close_input = true;
  // With two words given, the third operand is the first one asked for.
  program_result result = program_run_in(work.path, {"order.rules", "tech.rules"}, options);
  expect_clean_end(result);
  EXPECT_EQ(result.out,
            "#   Enter neutral_file operand <neutral_file>: \n"
            "#   Note: Exiting quorbel utility [From Program Control]\n");
  EXPECT_TRUE(fs::is_empty(work.path));
}

}  // namespace
