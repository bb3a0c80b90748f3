// Whole-program checks of the driver that the scenarios cannot express: the banner's shape, the
// version against the one CMake's project() gives, and the end of the program when memory runs
// out.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "support/program_runner.h"

namespace {

// The banner's form of CMake's project version: the patch behind an underscore.
std::string banner_version() {
  return std::string(QUORBEL_PROJECT_VERSION_MAJOR) + "." + QUORBEL_PROJECT_VERSION_MINOR + "_" +
         QUORBEL_PROJECT_VERSION_PATCH;
}

TEST(DriverProgram, BannerLinesHaveTheirWidthAndTheBuildDate) {
  temporary_directory work;
  program_result result = program_run_in(work.path, {"a", "b", "c", "no_dir/d"});
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0);
  std::vector<std::string> lines = text_lines(result.out);
  ASSERT_GE(lines.size(), 12u);
  EXPECT_EQ(lines[0], "#   /" + std::string(75, '-') + "\\");
  EXPECT_EQ(lines[9], "#   \\" + std::string(75, '-') + "/");
  EXPECT_EQ(lines[1].substr(0, 44), "#   |               Quorbel - Version " + banner_version() + " ");
  for (std::size_t index = 1; index < 9; ++index) {
    SCOPED_TRACE(lines[index]);
    EXPECT_EQ(lines[index].size(), 81u);
    EXPECT_EQ(lines[index].substr(0, 5), "#   |");
    EXPECT_EQ(lines[index].back(), '|');
    EXPECT_EQ(lines[index].find('|', 5), 80u);
  }
  // The compiler's build date and time forms: "Feb  9 1998" and "15:22:39".
  EXPECT_TRUE(std::regex_match(
      lines[10],
      std::regex("#   Created: Date: [A-Z][a-z]{2} [ 123][0-9] [0-9]{4}  Time: [0-2][0-9]:[0-5][0-9]:[0-6][0-9]")))
      << lines[10];
  EXPECT_EQ(lines[11], "quorbel: a b c");
}

// The version a user sees, with --version and in the banner, is the one of CMake's project().
TEST(DriverProgram, VersionIsTheProjectVersion) {
  temporary_directory work;
  program_result result = program_run_in(work.path, {"--version"});
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, std::string("quorbel ") + QUORBEL_PROJECT_VERSION + "\n");
  EXPECT_EQ(result.err, "");

  result = program_run_in(work.path, {"a", "b", "c", "no_dir/d"});
  std::vector<std::string> lines = text_lines(result.out);
  ASSERT_GE(lines.size(), 2u);
  std::string title = "#   |               Quorbel - Version " + banner_version();
  title.append(80 - title.size(), ' ');
  EXPECT_EQ(lines[1], title + "|");
}

// project() is the one place the version is written: no source file and no manual page repeats
// it in either form.
TEST(DriverProgram, VersionIsWrittenNowhereInTheSources) {
  namespace fs = std::filesystem;
  std::size_t files = 0;
  for (const char* folder : {"src", "man"}) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(fs::path(QUORBEL_SOURCE_DIR) / folder)) {
      if (!entry.is_regular_file()) continue;
      ++files;
      std::ifstream stream(entry.path(), std::ios::binary);
      const std::string text{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
      EXPECT_EQ(text.find(QUORBEL_PROJECT_VERSION), std::string::npos) << entry.path();
      EXPECT_EQ(text.find(banner_version()), std::string::npos) << entry.path();
    }
  }
  EXPECT_GT(files, 10u);
}

// A line is read whole, however long: under a small address-space limit a neutral line of 64 MB
// exhausts memory inside the growing line, which must end the program with its one message and
// leave no output behind.
TEST(DriverProgram, OutOfMemoryEndsWithStatusZero) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
#endif
  temporary_directory work;
  write_file_text(work.path / "board.neutral", std::string(std::size_t{64} << 20, 'a'));
  program_run_options options;
  options.address_limit = std::size_t{32} << 20;
  program_result result = program_run_in(work.path, {"o", "t", "board.neutral", "out"}, options);
  EXPECT_TRUE(result.exited) << "signal " << result.signal;
  EXPECT_EQ(result.status, 0);
  const std::string last =
      "#   Reading: board.neutral [From Read Neutral File]\n"
      "# ! Error: Memory allocation error: out of memory [From Memory Control]!\n";
  ASSERT_GE(result.out.size(), last.size());
  EXPECT_EQ(result.out.substr(result.out.size() - last.size()), last);
  EXPECT_EQ(result.err, "");
  EXPECT_FALSE(std::filesystem::exists(work.path / "out"));
}

// A reply that runs on without a line feed ends the prompting as the end of the input does,
// instead of growing without bound: one from /dev/zero, one of a megabyte and more of text.
TEST(DriverProgram, EndlessReplyEndsThePrompting) {
  temporary_directory work;
  write_file_text(work.path / "reply", std::string((std::size_t{1} << 20) + 1, 'a'));
  for (std::filesystem::path input : {std::filesystem::path("/dev/zero"), work.path / "reply"}) {
    program_run_options options;
    options.input = input;
    program_result result = program_run_in(work.path, {}, options);
    EXPECT_TRUE(result.exited) << input;
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out,
              "#   Enter artwork_order_file operand <artwork_order_file>: \n"
              "#   Note: Exiting quorbel utility [From Program Control]\n")
        << input;
  }
}

}  // namespace

TEST(DriverProgram, ThreadsChangeNeitherTheFileNorTheConsole) {
  // A board large enough to be computed on several threads: pins of placed and unplaced
  // components, pads of unknown kind met first in different stretches, faulty lines among them,
  // and vias. Whatever QUORBEL_THREADS says (a bad setting means the machine's count), the file
  // and the console are those of a run on one thread.
  temporary_directory work;
  write_file_text(work.path / "order.rules", "$$attribute(ARTWORK_01_LAYER_DEFINITION, \"SIGNAL_1\");\n");
  write_file_text(work.path / "tech.rules",
                  "$$define_physical_layer(1, TOP, SIGNAL_1);\n$$define_physical_layer(2, BOT, SIGNAL_2);\n");
  std::string neutral = "B_UNITS MILS\nPAD PIN P1 SURF none TOP TOP BOT BOT\nP_SHAPE P1 TOP RECTANGLE 4 2\n"
                        "P_SHAPE P1 BOT CIRCLE 3\nPAD PIN ODD ROUND none TOP BOT\nP_SHAPE ODD TOP CIRCLE 2\n"
                        "PAD VIA V1 THRU none\nP_SHAPE V1 TOP CIRCLE 1\nPAD VIA V2 WEIRD none\n";
  for (int c = 0; c < 900; ++c) {
    neutral += "COMP U" + std::to_string(c) + " G V R" + (c % 7 == 3 ? "\n" : " " + std::to_string(c) + " 5 0 0\n");
    for (int p = 1; p <= 9; ++p) {
      const char* pad = c % 300 == 299 && p == 5 ? "ODD" : "P1";
      neutral += "C_PIN " + std::to_string(p) + " " + std::to_string(c * 10 + p) + ".5 " + std::to_string(p * 3) +
                 " 0 " + std::to_string(1 + p % 2) + " " + std::to_string(90 * (p % 4)) + " " + pad + " X\n";
    }
    if (c % 250 == 100) neutral += "C_PIN broken line\n";
  }
  neutral += "NET N1\n";
  for (int v = 0; v < 4000; ++v) {
    neutral += "N_VIA " + std::to_string(v) + " -" + std::to_string(v % 13) + " " + (v % 1700 == 1500 ? "V2" : "V1") +
               " 1 2\n";
  }
  write_file_text(work.path / "board.neutral", neutral);
  std::string expected_file;
  std::string expected_console;
  for (const char* setting : {"1", "2", "3", "4", "0", "many"}) {
    SCOPED_TRACE(setting);
    program_run_options options;
    options.environment = {std::string("QUORBEL_THREADS=") + setting};
    program_result result = program_run_in(work.path, board_words, options);
    expect_exit_zero(result);
    std::string file = output_without_date(file_text(work.path / "out.atf"));
    if (expected_file.empty()) {
      expected_file = file;
      expected_console = result.out;
      EXPECT_NE(result.out.find("Pad ODD has an unknown"), std::string::npos);
      EXPECT_NE(result.out.find("Pad V2 has an unknown"), std::string::npos);
      EXPECT_NE(result.out.find("Parsing C_PIN command"), std::string::npos);
      EXPECT_GT(std::count(file.begin(), file.end(), '\n'), 10000);
    }
    EXPECT_EQ(file, expected_file);
    EXPECT_EQ(result.out, expected_console);
  }
}
