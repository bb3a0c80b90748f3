// Files the tests make and read: fresh temporary folders that go with their object, single files
// in the test process's own scratch folder, and whole-file reads and writes.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

/// A fresh, empty temporary folder (mode 0700); removed with everything in it when the object goes.
struct temporary_directory {
  std::filesystem::path path;  ///< empty if none could be made
  /// In the system's temporary folder (TMPDIR, else /tmp).
  temporary_directory();
  /// In the given folder.
  explicit temporary_directory(const std::filesystem::path& base);
  ~temporary_directory();
  temporary_directory(const temporary_directory&) = delete;
  temporary_directory& operator=(const temporary_directory&) = delete;
};

/// The test process's scratch folder, made on first use and removed when the process ends.
const std::filesystem::path& scratch_folder();

/// Writes the bytes to a new file of the scratch folder, named from the prefix, a serial number
/// and the suffix, and returns its path.
std::string write_test_file(std::string_view content, std::string_view prefix = "quorbel_design_file_",
                            std::string_view suffix = ".txt");

/// An unnamed temporary file holding the text, open for reading from its start, as standard input
/// is when the text is piped in; closed with the object.
struct text_stream {
  std::FILE* file = nullptr;
  explicit text_stream(std::string_view text);
  ~text_stream();
  text_stream(const text_stream&) = delete;
  text_stream& operator=(const text_stream&) = delete;
  /// What is left to read.
  std::string rest();
};

/// The whole content of a file ("" if it cannot be read).
std::string file_text(const std::filesystem::path& path);
/// Writes the text as the whole content of the file; false if it could not be written whole.
bool write_file_text(const std::filesystem::path& path, std::string_view text);
