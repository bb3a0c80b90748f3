// Input design files for the tests that feed design files: opened on files of the scratch folder
// as the readers open theirs.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "input/design_file.h"
#include "support/scratch_files.h"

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
