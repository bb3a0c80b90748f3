// The example board of examples/board runs as the scenario example_board on copies of its three
// files; the copies must not drift from the files the README tells users to run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(ExampleBoardTest, ScenarioRunsTheExampleFiles) {
  const fs::path source(QUORBEL_SOURCE_DIR);
  for (const char* name : {"order.rules", "tech.rules", "board.neutral"}) {
    const fs::path example = source / "examples" / "board" / name;
    const fs::path copy = source / "tests" / "scenarios" / "example_board" / name;
    ASSERT_TRUE(fs::exists(example)) << example;
    ASSERT_TRUE(fs::exists(copy)) << copy;
    EXPECT_EQ(file_bytes(example), file_bytes(copy)) << name;
  }
}

}  // namespace
