#include "program/conversion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/console_sink.h"
#include "support/program_runner.h"

namespace {

namespace fs = std::filesystem;

/// Runs one whole conversion in this process; returns its console text.
std::string convert(const fs::path& board, const fs::path& output) {
  return console_output([&] {
    conversion* run = conversion_create((board / "order.rules").string(), (board / "tech.rules").string(),
                                        (board / "board.neutral").string(), output.string());
    conversion_resolve_names(*run);
    EXPECT_EQ(run->design->pads.count, 0);
    EXPECT_EQ(run->artwork_layers.count, 0);
    conversion_read(*run);
    conversion_write(*run);
    conversion_release(run);
  });
}

TEST(Conversion, TwoConversionsInOneProcessAgreeWithTheProgram) {
  // The second conversion starts from nothing: it neither sees the first one's records nor
  // loses what it reads itself, and both write what the program writes.
  const fs::path board = fs::path(QUORBEL_SOURCE_DIR) / "examples" / "board";
  temporary_directory work;
  program_result program =
      program_run_in(work.path, {(board / "order.rules").string(), (board / "tech.rules").string(),
                                 (board / "board.neutral").string(), (work.path / "program.atf").string()});
  ASSERT_TRUE(program.exited);
  const std::string expected = output_without_date(file_text(work.path / "program.atf"));
  ASSERT_NE(expected.find("terminal("), std::string::npos);

  std::string first_console = convert(board, work.path / "out.atf");
  EXPECT_EQ(output_without_date(file_text(work.path / "out.atf")), expected);
  fs::remove(work.path / "out.atf");
  std::string second_console = convert(board, work.path / "out.atf");
  EXPECT_EQ(output_without_date(file_text(work.path / "out.atf")), expected);
  EXPECT_EQ(first_console, second_console);
  // The reading notes and reports are the program's own.
  std::size_t reading = first_console.find("#   Reading: ");
  std::size_t writing = first_console.find("#   Writing: ");
  ASSERT_LT(reading, writing);
  EXPECT_NE(program.out.find(first_console.substr(reading, writing - reading)), std::string::npos) << first_console;
}

}  // namespace
