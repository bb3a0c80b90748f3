// Whole-program checks of the driver that the scenarios cannot express: the banner's shape, the
// version against the one CMake's project() gives, and the end of the program when memory runs
// out.
#include <gtest/gtest.h>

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
