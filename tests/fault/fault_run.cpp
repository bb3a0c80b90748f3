/*
 * Starts the built program for the fault tests, either in place or as a copy run by another user.
 * The shared-run constructor makes a folder under /tmp that any user may enter, copies the program
 * into it, adds a work folder that any user may write in, and checks in a child process that the
 * user can reach both. The second fault_run then points its options at that folder and user.
 */
#include "fault_run.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace {
namespace fs = std::filesystem;

/// Asks, as the user, whether the program may be started and the folder written in: 0 if so,
/// else the error number of the first refusal (or -1 if the check itself could not be made).
int check_reach_as(uid_t user, const fs::path& program, const fs::path& folder) {
  // The child changes identity before testing, so access judges the user's rights and not the
  // caller's; groups and gid go first, since after setuid they can no longer be changed.
  pid_t child = ::fork();
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0) ::_exit(255);
    // Only the low eight bits of an exit status reach the parent, and the parent reads 255 as a
    // failed identity change.
    if (::access(program.c_str(), X_OK) != 0) ::_exit(errno & 0xFF);
    if (::access(folder.c_str(), W_OK | X_OK) != 0) ::_exit(errno & 0xFF);
    ::_exit(0);
  }
  if (child < 0) return -1;
  int status = 0;
  // Waits again when a signal interrupts the wait.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 255) return -1;
  return WEXITSTATUS(status);
}
}  // namespace

program_result fault_run(const std::vector<std::string>& words, const fault_run_options& options) {
  return program_run(QUORBEL_BINARY, words, options);
}

std::string fault_unprefixed_line(const std::string& console) {
  std::size_t start = 0;
  while (start < console.size()) {
    std::size_t feed = console.find('\n', start);
    std::string line = console.substr(start, feed == std::string::npos ? std::string::npos : feed - start);
    // Example: for "#   a\nb" the first line passes and "b" is returned; a console ending in a
    // line feed adds no empty last line.
    bool prefixed = line.rfind("#   ", 0) == 0 || line.rfind("# ! ", 0) == 0 || line.rfind("quorbel: ", 0) == 0;
    if (!prefixed) return line.empty() ? "(an empty line)" : line;
    if (feed == std::string::npos) break;
    start = feed + 1;
  }
  return "";
}

uid_t fault_unprivileged_user() { return ::geteuid() == 0 ? 65534 : 0; }

fault_shared_run::fault_shared_run() : root("/tmp"), user(fault_unprivileged_user()) {
  if (root.path.empty()) {
    unusable = "no folder could be made under /tmp";
    return;
  }
  program = root.path / "quorbel";
  work = root.path / "work";
  std::error_code error;
  fs::permissions(root.path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec, error);
  // Each step runs only if all earlier ones succeeded, so error holds the first failure.
  if (!error) fs::copy_file(QUORBEL_BINARY, program, error);
  if (!error) fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                           fs::perms::others_read | fs::perms::others_exec, error);
  if (!error) fs::create_directory(work, error);
  if (!error) fs::permissions(work, fs::perms::all, error);
  if (error) {
    unusable = "cannot copy the program to " + root.path.string() + ": " + error.message();
    return;
  }
  // With user 0 the run keeps the caller's identity, so the check is skipped.
  if (user == 0) return;
  int refused = check_reach_as(user, program, work);
  if (refused != 0) {
    unusable = "user " + std::to_string(user) + " cannot run " + program.string() + " in " + work.string() +
               ": " + (refused > 0 ? std::strerror(refused) : "the check as that user failed");
  }
}

program_result fault_run(const fault_shared_run& shared, const std::vector<std::string>& words,
                         fault_run_options options) {
  options.directory = shared.work;
  options.user = shared.user;
  return program_run(shared.program.string(), words, options);
}
