// The example board of examples/board is kept there alone: the scenario example_board runs the
// program on those very files (its shared_inputs names them) and holds no copy of its own that
// could drift from the files the README tells users to run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/program_runner.h"
#include "support/scratch_files.h"

namespace {

namespace fs = std::filesystem;

TEST(ExampleBoardTest, ScenarioRunsTheExampleFiles) {
  const fs::path source(QUORBEL_SOURCE_DIR);
  const fs::path scenario = source / "tests" / "scenarios" / "example_board";
  std::vector<std::string> expected;
  for (const char* name : {"order.rules", "tech.rules", "board.neutral"}) {
    ASSERT_TRUE(fs::exists(source / "examples" / "board" / name)) << name;
    EXPECT_FALSE(fs::exists(scenario / name)) << "the scenario holds a copy of " << name;
    expected.push_back(std::string("examples/board/") + name);
  }
  EXPECT_EQ(text_lines(file_text(scenario / "shared_inputs")), expected);
}

}  // namespace
