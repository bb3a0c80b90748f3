// The program runner: runs the built quorbel as a child process for the whole-program tests (the
// scenarios, the driver's checks and the faults of its surroundings), in a given folder, with
// given words and standard input, optionally under limits; and reads what its console showed.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/console_sink.h"
#include "support/scratch_files.h"

/// How a run ended and what it printed.
struct program_result {
  bool exited = false;  ///< ended by exit (not by a signal)
  int status = -1;      ///< exit status when `exited`
  int signal = 0;       ///< the signal that ended it otherwise
  std::string out;      ///< everything written to standard output
  std::string err;      ///< everything written to standard error
};

/// Options of one run.
struct program_run_options {
  std::filesystem::path program;             ///< the program to start; empty: the built quorbel
  std::filesystem::path directory = ".";     ///< the working directory of the run
  std::filesystem::path input;               ///< file fed to standard input; empty: /dev/null
  bool close_input = false;                  ///< standard input is closed, not even /dev/null
  uid_t user = 0;                            ///< run as this user (needs root); 0: as we are
  unsigned long address_limit = 0;           ///< RLIMIT_AS in bytes; 0: none
  unsigned long file_size_limit = 0;         ///< RLIMIT_FSIZE in bytes; 0: none
  bool close_output = false;                 ///< standard output is closed (nothing is captured)
  bool output_reader_gone = false;           ///< standard output is a pipe nobody reads any more
  unsigned timeout_seconds = 300;            ///< the run is killed after this long (huge inputs)
  std::vector<std::string> environment;      ///< "NAME=value" settings added to the run's environment
  std::function<void(pid_t)> while_running;  ///< called with the running child before it is waited for
};

/// The four operands of a whole job on the inputs a test wrote into the run's folder.
inline const std::vector<std::string> board_words = {"order.rules", "tech.rules", "board.neutral", "out.atf"};

/// Runs the program with the words (word 0, the program name, is added) and waits for it.
program_result program_run(const std::vector<std::string>& words, const program_run_options& options);
/// program_run in the folder, with the other options as given.
program_result program_run_in(const std::filesystem::path& directory, const std::vector<std::string>& words,
                              program_run_options options = {});

/// The place of a run as another user: a folder under /tmp that every user may enter, holding a
/// copy of the program and a working folder that every user may write in. The built program
/// may lie where the other user cannot reach it (a checkout under /root, or inside a folder
/// made by `mktemp -d`), and so may the folder TMPDIR names.
struct other_user_run {
  temporary_directory root;       ///< mode 0755; removed with everything in it
  std::filesystem::path program;  ///< the copy of the program, mode 0755
  std::filesystem::path work;     ///< the working folder, mode 0777
  uid_t user = 0;                 ///< unprivileged_user(): the user the run takes
  std::string unusable;           ///< why that user cannot run the copy there; "" if it can
  /// The place for a copy of the built program: quorbel, unless another is named.
  explicit other_user_run(const std::filesystem::path& binary = QUORBEL_BINARY);
};

/// Runs the place's copy of the program with the words as its user, in its working folder.
program_result program_run(const other_user_run& place, const std::vector<std::string>& words,
                           program_run_options options = {});

/// The run ended by exit with status 0 and wrote nothing to standard error.
void expect_exit_zero(const program_result& result);
/// expect_exit_zero, and every console line carries its prefix (console_unprefixed_line).
void expect_clean_end(const program_result& result);

/// A user id that cannot read a file that is not its own; 0 if the tests do not run as root.
uid_t unprivileged_user();

/// Every console line carries its prefix ("#   ", "# ! ") or is the echo line; returns the first
/// line that does not, or "" when all do. A console ending inside a prompt line counts as whole.
std::string console_unprefixed_line(const std::string& console);
/// What the console holds after the echo line: the banner before it is checked elsewhere.
std::string console_after_echo(const std::string& console);
/// The console with the rest of its build-date line replaced by "<build date>".
std::string console_without_build_date(const std::string& console);
/// The artwork terminal file with the rest of its date line replaced by "<date>".
std::string output_without_date(const std::string& output);
