// Lines read across the reader's blocks: NUL bytes vanish wherever they lie, also in a line that
// began in a block without any NUL byte, or ends in one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design_file_fixture.h"
#include "input/stream_reader.h"

TEST(DesignFileBlocks, NulBytesVanishAcrossBlockEdges) {
  const std::size_t block = stream_block_size;
  std::string content;
  std::vector<std::string> expected;
  // Block 1 ends inside line 1, whose only NUL lies in block 1; block 2 holds no NUL.
  content += std::string(block - 3, 'a') + std::string("\0bc", 3) + "de\n";
  expected.push_back(std::string(block - 3, 'a') + "bcde");
  // Line 2 fills block 2 and ends early in block 3; block 3 holds a NUL in line 3 only.
  std::string line2(2 * block - content.size() + 10, 'f');
  content += line2 + "\n";
  expected.push_back(line2);
  content += std::string("g\0h\n", 4);
  expected.push_back("gh");
  // Line 4 begins in block 3 and ends in block 4, whose only NUL lies in line 4; line 5 begins
  // in block 4 and ends in block 5, which holds no NUL.
  std::string line4_head(3 * block - content.size() + 5, 'i');
  content += line4_head + std::string("j\0k", 3) + "\n";
  expected.push_back(line4_head + "jk");
  std::string line5(block, 'l');
  content += line5 + "\nlast";
  expected.push_back(line5);
  expected.push_back("last");

  design_file file;
  open_test_input(file, content);
  std::vector<std::string> lines;
  while (design_file_next_line(file)) lines.push_back(file.line);
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].size(), expected[i].size()) << "line " << i + 1;
    EXPECT_TRUE(lines[i] == expected[i]) << "line " << i + 1;
  }
  design_file_close(file);
}
