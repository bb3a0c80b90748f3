/*
 * Makes and removes the tests' temporary files: temporary_directory owns a folder made by mkdtemp
 * for its lifetime, scratch_folder keeps one such folder for the whole process, write_test_file
 * puts numbered files into it, and text_stream wraps an unnamed tmpfile as an input stream.
 */
#include "support/scratch_files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>

temporary_directory::temporary_directory() : temporary_directory(std::filesystem::temp_directory_path()) {}

temporary_directory::temporary_directory(const std::filesystem::path& base) {
  std::string pattern = (base / "quorbel-test-XXXXXX").string();
  // mkdtemp fills in the X's in place and makes the folder with mode 0700; on failure path stays
  // empty and the destructor removes nothing.
  if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
}

temporary_directory::~temporary_directory() {
  std::error_code ignored;
  if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

const std::filesystem::path& scratch_folder() {
  // A function-local static, made on the first call and destroyed with its folder at normal
  // process exit.
  static const temporary_directory folder;
  return folder.path;
}

std::string write_test_file(std::string_view content, std::string_view prefix, std::string_view suffix) {
  // The atomic serial gives each call a distinct name, even when calls come from several threads.
  static std::atomic<int> serial{0};
  std::string name = std::string(prefix) + std::to_string(serial++) + std::string(suffix);
  std::filesystem::path path = scratch_folder() / name;
  EXPECT_TRUE(write_file_text(path, content)) << path;
  return path.string();
}

text_stream::text_stream(std::string_view text) : file(std::tmpfile()) {
  EXPECT_NE(file, nullptr);
  if (file == nullptr) return;
  std::fwrite(text.data(), 1, text.size(), file);
  std::rewind(file);
}

text_stream::~text_stream() {
  if (file != nullptr) std::fclose(file);
}

std::string text_stream::rest() {
  std::string text;
  for (int c = std::getc(file); c != EOF; c = std::getc(file)) text.push_back(static_cast<char>(c));
  return text;
}

std::string file_text(const std::filesystem::path& path) {
  std::ifstream stream(path, std::ios::binary);
  std::ostringstream text;
  text << stream.rdbuf();
  return text.str();
}

bool write_file_text(const std::filesystem::path& path, std::string_view text) {
  std::ofstream stream(path, std::ios::binary | std::ios::trunc);
  stream.write(text.data(), static_cast<std::streamsize>(text.size()));
  stream.close();
  // Checked after close, so a failure while flushing the last bytes also counts.
  return !stream.fail();
}
