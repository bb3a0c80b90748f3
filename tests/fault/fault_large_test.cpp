// Inputs no one writes by hand: a line of 100 MB, a million blank lines, binary noise, and
// memory running out at several points of the job. They are made at run time, never committed.
// Each run ends with status 0 and the specified reports; memory exhaustion with its one message.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "support/expected_reports.h"
#include "support/program_runner.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORBEL_UNDER_ASAN 1
#endif
#endif

namespace {

namespace fs = std::filesystem;

constexpr std::size_t hundred_megabytes = std::size_t{100} << 20;

// Writes the head, `count` copies of the filler and the tail, without holding them in memory;
// false if the disk had no room for them.
bool write_big_file(const fs::path& path, const std::string& head, const std::string& filler, std::size_t count,
                    const std::string& tail) {
  std::ofstream stream(path, std::ios::binary | std::ios::trunc);
  stream << head;
  std::string block;
  for (std::size_t i = 0; i < count; ++i) {
    block += filler;
    if (block.size() >= (1u << 20)) {
      stream << block;
      block.clear();
    }
  }
  stream << block << tail;
  stream.close();
  return !stream.fail();
}

#define WRITE_BIG_FILE_OR_SKIP(...) \
  if (!write_big_file(__VA_ARGS__)) GTEST_SKIP() << "no room on the disk for the generated inputs"

TEST(FaultLarge, LinesOf100MegabytesAreReadWholeAndReported) {
  temporary_directory work;
  // A name far over its field: the line is reported, the next lines are still read.
  WRITE_BIG_FILE_OR_SKIP(work.path / "board.neutral", "N_PIN ", "A", hundred_megabytes,
                         "\nNET GND\nN_VIA 1 2 V 1 1\nPAD VIA V THRU none\n");
  WRITE_BIG_FILE_OR_SKIP(work.path / "tech.rules", "$$define_physical_layer(1, TOP, ", "L", hundred_megabytes,
                         ");\n$$define_physical_layer(2, BOTTOM, SIGNAL_BOTTOM);\n");
  WRITE_BIG_FILE_OR_SKIP(work.path / "order.rules", "// ", "c", hundred_megabytes,
                         "\n$$create_stackup(S);\n$$attribute(\"ARTWORK_02_LAYER_DEFINITION\", \"SIGNAL_BOTTOM\", "
                         "@mark, @scale, S);\n");
  program_result result = program_run_in(work.path, board_words);
  expect_clean_end(result);
  EXPECT_EQ(console_after_echo(result.out),
            "#   Reading: order.rules [From Read Artwork Order File]\n"
            "#   Reading: tech.rules [From Read Physical Rule File]\n" +
                expected_cited_line(1, "$$define_physical_layer(1, TOP, " + std::string(2000, 'L')) +
                "# ! Error: Invalid $$define_physical_layer logical layer name argument [From Read Ostrel File]!\n"
                "#   Reading: board.neutral [From Read Neutral File]\n" +
                expected_field_report(1, "N_PIN " + std::string(2000, 'A'), 6,
                                      "Error: Parsing N_PIN command [From Read Neutral File]!") +
                "#   Writing: out.atf [From Write Artwork Terminal File]\n");
  std::string output = file_text(work.path / "out.atf");
  EXPECT_NE(output.find("        artwork_layer(\"artwork_2\",2)\n"), std::string::npos) << output;
  EXPECT_NE(output.find("        terminal(@Via,\"\",1.00000,2.00000,1.00000,2.00000,1.00000,2.00000,-1,-1)\n"),
            std::string::npos);
}

TEST(FaultLarge, AMillionBlankLinesAreCountedAndPassedOver) {
  temporary_directory work;
  const std::vector<std::string> blanks = {"\n", "   \n", "\t\n", "\r\n", " \t \r\n"};
  std::string million;
  for (std::size_t i = 0; i < 1000000; ++i) million += blanks[i % blanks.size()];
  write_file_text(work.path / "board.neutral", million + "NET\nB_UNITS MM\n");
  write_file_text(work.path / "tech.rules", million + "$$define_physical_layer(x);\n");
  write_file_text(work.path / "order.rules", million);
  program_result result = program_run_in(work.path, board_words);
  expect_clean_end(result);
  EXPECT_EQ(console_after_echo(result.out),
            "#   Reading: order.rules [From Read Artwork Order File]\n"
            "#   Reading: tech.rules [From Read Physical Rule File]\n" +
                expected_cited_line(1000001, "$$define_physical_layer(x);") +
                "# ! Error: Invalid $$define_physical_layer physical layer index argument [From Read Ostrel File]!\n"
                "#   Reading: board.neutral [From Read Neutral File]\n" +
                expected_field_report(1000001, "NET", 3, "Error: Parsing NET command [From Read Neutral File]!") +
                "#   Writing: out.atf [From Write Artwork Terminal File]\n");
  EXPECT_NE(file_text(work.path / "out.atf").find("    database_units(@mm)\n"), std::string::npos);
}

// Bytes of every value, NUL and line ends included, in all three inputs: whatever the reports,
// the run ends normally and the output keeps its frame.
TEST(FaultLarge, BinaryNoiseEndsNormallyWithAWellFramedOutput) {
  temporary_directory work;
  std::mt19937 noise(20261215);
  for (const char* name : {"order.rules", "tech.rules", "board.neutral"}) {
    std::string bytes(std::size_t{1} << 20, '\0');
    for (char& byte : bytes) byte = static_cast<char>(noise() & 0xFF);
    write_file_text(work.path / name, bytes);
  }
  program_result result = program_run_in(work.path, board_words);
  expect_clean_end(result);
  std::string after = console_after_echo(result.out);
  EXPECT_EQ(after.rfind("#   Reading: order.rules [From Read Artwork Order File]\n", 0), 0u);
  const std::string last = "#   Writing: out.atf [From Write Artwork Terminal File]\n";
  ASSERT_GE(after.size(), last.size());
  EXPECT_EQ(after.substr(after.size() - last.size()), last);
  std::string output = file_text(work.path / "out.atf");
  EXPECT_EQ(output.rfind("//  Hexavane Release 4.x Artwork Terminal Data\n", 0), 0u);
  const std::string end = "    terminals()\n      {\n      }\n  }\n";
  ASSERT_GE(output.size(), end.size());
  EXPECT_EQ(output.substr(output.size() - end.size()), end);
}

// A rule statement of 2.5 million arguments, five megabytes, in each rule file: its tokens take a
// few bytes of memory for each byte of it, so the run fits in an address space of less than twenty
// times the statement (one heap record per token took eighty).
TEST(FaultLarge, RuleStatementsOfMillionsOfArgumentsFitInAFewBytesAByte) {
#if defined(__SANITIZE_ADDRESS__) || defined(QUORBEL_UNDER_ASAN)
  GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
#endif
  constexpr std::size_t arguments = 2500000;
  temporary_directory work;
  WRITE_BIG_FILE_OR_SKIP(work.path / "order.rules", "$$create_stackup;\n$$attribute(", "a,", arguments, "b);\n");
  WRITE_BIG_FILE_OR_SKIP(work.path / "tech.rules", "$$define_physical_layer(x,", "a,", arguments, "b);\n");
  write_file_text(work.path / "board.neutral", "");
  program_run_options options;
  options.address_limit = std::size_t{96} << 20;
  program_result result = program_run_in(work.path, board_words, options);
  expect_clean_end(result);
  std::string many(2 * 1300, 'a');
  for (std::size_t at = 1; at < many.size(); at += 2) many[at] = ',';
  EXPECT_EQ(console_after_echo(result.out),
            "#   Reading: order.rules [From Read Artwork Order File]\n" +
                expected_cited_line(2, "$$attribute(" + many) +
                "# ! Error: Invalid $$attribute mark switch option [From Read Ostrel File]!\n"
                "#   Reading: tech.rules [From Read Physical Rule File]\n" +
                expected_cited_line(1, "$$define_physical_layer(x," + many) +
                "# ! Error: Invalid $$define_physical_layer physical layer index argument [From Read Ostrel "
                "File]!\n"
                "#   Reading: board.neutral [From Read Neutral File]\n"
                "#   Writing: out.atf [From Write Artwork Terminal File]\n");
  EXPECT_TRUE(fs::exists(work.path / "out.atf"));
}

// Memory runs out while a name is resolved, while a rule file is tokenized and while the design
// is built: each time the console ends with the one out-of-memory message, nothing follows it,
// and no output is left behind.
TEST(FaultLarge, MemoryExhaustionAtSeveralPointsEndsWithItsMessage) {
#if defined(__SANITIZE_ADDRESS__) || defined(QUORBEL_UNDER_ASAN)
  GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
#endif
  constexpr std::size_t big = std::size_t{96} << 20;
  const std::string out_of_memory = "# ! Error: Memory allocation error: out of memory [From Memory Control]!\n";
  struct exhaustion_case {
    const char* point;
    std::string console_before;  // what the console holds after the echo line, before the message
  };
  const exhaustion_case cases[] = {
      {"name resolution", ""},
      {"tokenizer",
       "#   Reading: order.rules [From Read Artwork Order File]\n"
       "#   Reading: tech.rules [From Read Physical Rule File]\n"},
      {"design",
       "#   Reading: order.rules [From Read Artwork Order File]\n"
       "#   Reading: tech.rules [From Read Physical Rule File]\n"
       "#   Reading: board.neutral [From Read Neutral File]\n"},
  };
  for (const exhaustion_case& entry : cases) {
    SCOPED_TRACE(entry.point);
    temporary_directory work;
    std::string point = entry.point;
    write_file_text(work.path / "order.rules", "");
    write_file_text(work.path / "tech.rules", "");
    write_file_text(work.path / "board.neutral", "");
    if (point == "name resolution") {
      WRITE_BIG_FILE_OR_SKIP(work.path / "order.rules", "#ATTRIBUTE\n", "7", big, "\n");
    } else if (point == "tokenizer") {
      WRITE_BIG_FILE_OR_SKIP(work.path / "tech.rules", "$$define_physical_layer(1, ", "N", big, ");\n");
    } else {
      WRITE_BIG_FILE_OR_SKIP(work.path / "board.neutral", "COMP U1 G V T 0 0 0 0\n", "C_PIN 1 0 0 -1 1 0 PAD_A NET_B\n",
                             1200000, "");
    }
    program_run_options options;
    options.address_limit = std::size_t{48} << 20;
    program_result result = program_run_in(work.path, board_words, options);
    expect_clean_end(result);
    if (point == "name resolution") {
      // The banner is printed, then the name is resolved before the echo line.
      std::size_t banner_end = result.out.find("#   Created: Date: ");
      ASSERT_NE(banner_end, std::string::npos) << result.out;
      std::size_t feed = result.out.find('\n', banner_end);
      EXPECT_EQ(result.out.substr(feed + 1), out_of_memory);
    } else {
      EXPECT_EQ(console_after_echo(result.out), entry.console_before + out_of_memory);
    }
    EXPECT_FALSE(fs::exists(work.path / "out.atf"));
  }
}

}  // namespace
