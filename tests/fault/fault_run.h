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
