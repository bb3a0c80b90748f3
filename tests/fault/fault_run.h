// Runs the built quorbel under the faults its surroundings can put on it: standard input closed
// outright, another user's rights, a small address space. The inputs the faults need (FIFOs,
// huge files, noise) are made by the tests themselves at run time.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../program/program_run.h"

/// Options of one run under a fault: those of any run, with more time for the huge inputs.
struct fault_run_options : program_run_options {
  fault_run_options() { timeout_seconds = 300; }
};

/// Runs the program with the words (the program name is added) and waits for it.
program_result fault_run(const std::vector<std::string>& words, const fault_run_options& options);

/// Every console line carries its prefix ("#   ", "# ! ") or is the echo line; returns the first
/// line that does not, or "" when all do. A console ending inside a prompt line counts as whole.
std::string fault_unprefixed_line(const std::string& console);

/// A user id that cannot read a file that is not its own; 0 if the tests do not run as root.
uid_t fault_unprivileged_user();

/// The place of a run as another user: a folder under /tmp that every user may enter, holding a
/// copy of the program and a working folder that every user may write in. The built program
/// may lie where the other user cannot reach it (a checkout under /root, or inside a folder
/// made by `mktemp -d`), and so may the folder TMPDIR names.
struct fault_shared_run {
  temporary_directory root;            ///< mode 0755; removed with everything in it
  std::filesystem::path program;       ///< the copy of the program, mode 0755
  std::filesystem::path work;          ///< the working folder, mode 0777
  uid_t user = 0;                      ///< fault_unprivileged_user(): the user the run takes
  std::string unusable;                ///< why that user cannot run the copy there; "" if it can
  fault_shared_run();
};

/// Runs the copy of the program with the words as the shared run's user, in its working folder.
program_result fault_run(const fault_shared_run& shared, const std::vector<std::string>& words,
                         fault_run_options options);
