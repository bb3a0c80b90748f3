// Runs the built quorbel program as a child process for the whole-program tests: in a given
// directory, with given words and standard input, optionally under an address-space limit.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

/// How a run ended and what it printed.
struct program_result {
  bool exited = false;      ///< ended by exit (not by a signal)
  int status = -1;          ///< exit status when `exited`
  int signal = 0;           ///< the signal that ended it otherwise
  std::string out;          ///< everything written to standard output
  std::string err;          ///< everything written to standard error
};

/// Options of one run.
struct program_run_options {
  std::filesystem::path directory = ".";   ///< the working directory of the run
  std::filesystem::path input;             ///< file fed to standard input; empty: /dev/null
  bool close_input = false;                ///< standard input is closed, not even /dev/null
  uid_t user = 0;                          ///< run as this user (needs root); 0: as we are
  unsigned long address_limit = 0;         ///< RLIMIT_AS in bytes; 0: none
  unsigned long file_size_limit = 0;       ///< RLIMIT_FSIZE in bytes; 0: none
  bool close_output = false;               ///< standard output is closed (nothing is captured)
  bool output_reader_gone = false;         ///< standard output is a pipe nobody reads any more
  unsigned timeout_seconds = 120;          ///< the run is killed after this long
};

/// Runs `binary` with the words (word 0, the program name, is added) and waits for it.
program_result program_run(const std::string& binary, const std::vector<std::string>& words,
                           const program_run_options& options);

/// A fresh, empty temporary directory (mode 0700); removed when the object goes.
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

/// The whole content of a file ("" if it cannot be read).
std::string file_text(const std::filesystem::path& path);
/// Writes the text as the whole content of the file.
void write_file_text(const std::filesystem::path& path, const std::string& text);
