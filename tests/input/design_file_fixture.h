// Small helpers for tests that feed design files: files written to a temporary folder and input
// design files opened on them as the readers open theirs.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <string_view>

#include "input/design_file.h"

/// Writes the bytes to a new file in the test's temporary folder and returns its path.
inline std::string write_test_file(std::string_view content, std::string_view prefix = "quorbel_design_file_",
                                   std::string_view suffix = ".txt") {
  static std::atomic<int> serial{0};
  std::string path = testing::TempDir() + std::string(prefix) + std::to_string(::getpid()) + "_" +
                     std::to_string(serial++) + std::string(suffix);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  EXPECT_NE(file, nullptr) << path;
  if (file != nullptr) {
    std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);
  }
  return path;
}

/// Opens a file holding the bytes as the neutral reader opens its input: mode 1, continuation '-'.
inline void open_test_input(design_file& file, std::string_view content, char continuation = '-') {
  design_file_init(file);
  design_file_set_path(file, write_test_file(content));
  design_file_set_mode(file, open_read_text);
  design_file_set_continuation(file, continuation);
  design_file_open(file);
  ASSERT_NE(file.stream, nullptr);
}

/// Opens a file holding the bytes and reads its first line.
inline void open_test_line(design_file& file, std::string_view content) {
  open_test_input(file, content);
  ASSERT_TRUE(design_file_next_line(file));
}
