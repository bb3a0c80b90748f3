#include "program/conversion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "input/file_layer.h"
#include "support/console_sink.h"
#include "support/program_runner.h"

namespace {

namespace fs = std::filesystem;

/// Runs the program on the board, writing program.atf in `work`: how it ended, and its file
/// without the date, which must hold terminals.
void run_program(const fs::path& board, const fs::path& work, program_result& program, std::string& expected) {
  program = program_run_in(work, {(board / "order.rules").string(), (board / "tech.rules").string(),
                                  (board / "board.neutral").string(), (work / "program.atf").string()});
  ASSERT_TRUE(program.exited);
  expected = output_without_date(file_text(work / "program.atf"));
  ASSERT_NE(expected.find("terminal("), std::string::npos);
}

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
  program_result program;
  std::string expected;
  ASSERT_NO_FATAL_FAILURE(run_program(board, work.path, program, expected));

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

TEST(Conversion, AConversionSharingRuleFilesWritesWhatItsOwnReadingWrites) {
  // The second conversion reads only its neutral file; both write what the program writes, and
  // the one that shares may go first.
  const fs::path board = fs::path(QUORBEL_SOURCE_DIR) / "examples" / "board";
  temporary_directory work;
  program_result program;
  std::string expected;
  ASSERT_NO_FATAL_FAILURE(run_program(board, work.path, program, expected));

  conversion* first = conversion_create((board / "order.rules").string(), (board / "tech.rules").string(),
                                        (board / "board.neutral").string(), (work.path / "first.atf").string());
  conversion* second = nullptr;
  console_output([&] {
    conversion_read(*first);
    second = conversion_create_sharing_rules(*first, (board / "board.neutral").string(),
                                             (work.path / "second.atf").string());
  });
  std::string shared_console = console_output([&] { conversion_read(*second); });
  EXPECT_EQ(shared_console.find("[From Read Artwork Order File]"), std::string::npos) << shared_console;
  EXPECT_EQ(shared_console.find("[From Read Physical Rule File]"), std::string::npos) << shared_console;
  EXPECT_NE(shared_console.find("[From Read Neutral File]"), std::string::npos) << shared_console;
  EXPECT_EQ(second->artwork_layers.head, first->artwork_layers.head);
  EXPECT_EQ(second->physical_layers.head, first->physical_layers.head);
  EXPECT_TRUE(conversion_opened_all(*second));
  console_output([&] {
    conversion_write(*second);
    conversion_write(*first);
    conversion_release(second);
  });
  EXPECT_EQ(output_without_date(file_text(work.path / "second.atf")), expected);
  EXPECT_EQ(output_without_date(file_text(work.path / "first.atf")), expected);
  // The layer lists outlive the conversion that shared them.
  ASSERT_NE(first->artwork_layers.head, nullptr);
  EXPECT_FALSE(first->artwork_layers.head->names.head == nullptr);
  console_output([&] { conversion_release(first); });
}

TEST(Conversion, ARuleFileFaultOfTheSharedReadingIsTheSharingConversionsToo) {
  // The files of one board in a file layer, less the one a case leaves out; the second
  // conversion shares the first one's reading of the rule files.
  const fs::path board = fs::path(QUORBEL_SOURCE_DIR) / "examples" / "board";
  struct fault_case {
    const char* what;
    const char* missing;  ///< the file left out of the layer, or none
    const char* output;   ///< what the sharing conversion writes
    bool opened_all;      ///< every input of the sharing conversion opened
    bool written;         ///< its output was written (and is not a rule file)
  };
  const std::vector<fault_case> cases = {
      {"every file there", nullptr, "second.atf", true, true},
      {"no artwork order file", "order.rules", "second.atf", false, false},
      {"no tech file", "tech.rules", "second.atf", false, false},
      {"no neutral file of its own", "second.neutral", "second.atf", false, false},
      {"output over the artwork order file", nullptr, "order.rules", true, false},
      {"output over the tech file", nullptr, "tech.rules", true, false},
  };
  for (const fault_case& row : cases) {
    SCOPED_TRACE(row.what);
    file_layer files;
    for (const char* name : {"order.rules", "tech.rules", "board.neutral"}) {
      file_layer_put(files, name, file_text(board / name));
    }
    file_layer_put(files, "second.neutral", file_text(board / "board.neutral"));
    if (row.missing != nullptr) file_layer_remove(files, row.missing);
    conversion* first = conversion_create("order.rules", "tech.rules", "board.neutral", "first.atf");
    conversion_use_files(*first, files);
    console_output([&] { conversion_read(*first); });
    conversion* second = conversion_create_sharing_rules(*first, "second.neutral", row.output);
    conversion_use_files(*second, files);
    std::string console = console_output([&] {
      conversion_read(*second);
      // The program writes only once every input opened.
      if (conversion_opened_all(*second)) conversion_write(*second);
    });
    EXPECT_EQ(conversion_opened_all(*second), row.opened_all);
    const std::string* written = file_layer_find(files, row.output);
    bool wrote = written != nullptr && written->find("terminal(") != std::string::npos;
    EXPECT_EQ(wrote, row.written) << console;
    if (std::string_view(row.output).ends_with(".rules")) {
      ASSERT_NE(written, nullptr);
      EXPECT_EQ(*written, file_text(board / row.output));
      EXPECT_NE(console.find("Output file is also an input file"), std::string::npos) << console;
    }
    conversion_release(second);
    conversion_release(first);
  }
}

}  // namespace
