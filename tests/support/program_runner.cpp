/*
 * Runs a program as a forked child and collects how it ended: the parent opens two capture files
 * in a temporary folder, and the child points its standard streams at them, applies each option,
 * arms an alarm for the timeout and calls execv. The parent then waits, decodes the status and
 * reads both files back. other_user_run prepares a copy of the program that another user can
 * reach, checked by a forked probe running as that user. The remaining helpers read console text
 * line by line, by prefix.
 */
#include "support/program_runner.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {
// Runs in the child: points the standard streams at their files and starts the program.
[[noreturn]] void program_start(const std::string& binary, const std::vector<std::string>& words,
                                const program_run_options& options, int out_fd, int err_fd) {
  // Every setup failure ends the child with 126 and a failed execv with 127, so a test can tell
  // these from the program's own statuses.
  if (::chdir(options.directory.c_str()) != 0) ::_exit(126);
  if (options.close_input) {
    ::close(0);
  } else {
    // With no input file the program reads /dev/null and meets end of input at once, instead of
    // reading the test's own standard input.
    const char* input = options.input.empty() ? "/dev/null" : options.input.c_str();
    int in_fd = ::open(input, O_RDONLY);
    if (in_fd < 0 || ::dup2(in_fd, 0) < 0) ::_exit(126);
  }
  if (::dup2(out_fd, 1) < 0 || ::dup2(err_fd, 2) < 0) ::_exit(126);
  // The program meets the signals as a shell would start it.
  std::signal(SIGPIPE, SIG_DFL);
  std::signal(SIGXFSZ, SIG_DFL);
  // Done after the dup2 calls, so descriptor 1 is really closed and the program's writes to
  // standard output fail.
  if (options.close_output) ::close(1);
  // The pipe's read end is closed at once, so a write to standard output raises SIGPIPE, whose
  // default action was restored above.
  if (options.output_reader_gone) {
    int ends[2];
    if (::pipe(ends) != 0 || ::dup2(ends[1], 1) < 0) ::_exit(126);
    ::close(ends[0]);
    ::close(ends[1]);
  }
  if (options.file_size_limit != 0) {
    rlimit limit{options.file_size_limit, options.file_size_limit};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
  }
  if (options.user != 0) {
    // A build with coverage counters writes them beside its objects, where the other user may
    // not write: they go to the run's own folder instead (and are lost with it).
    ::setenv("GCOV_PREFIX", (options.directory / ".coverage").c_str(), 1);
    // The supplementary groups and the group are dropped before setuid, because once the user id
    // changes the child may no longer change its groups.
    if (::setgroups(0, nullptr) != 0 || ::setgid(options.user) != 0 || ::setuid(options.user) != 0) ::_exit(126);
  }
  if (options.address_limit != 0) {
    rlimit limit{options.address_limit, options.address_limit};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
  }
  // Each setting is split at its first '=', so "A=b=c" sets A to "b=c"; a setting without '='
  // stops the child with 126.
  for (const std::string& setting : options.environment) {
    std::size_t equals = setting.find('=');
    if (equals == std::string::npos ||
        ::setenv(setting.substr(0, equals).c_str(), setting.c_str() + equals + 1, 1) != 0) {
      ::_exit(126);
    }
  }
  ::alarm(options.timeout_seconds);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(binary.c_str()));
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  ::execv(binary.c_str(), argv.data());
  ::_exit(127);
}

// Replaces the rest of every line that begins with `prefix` by `stand_in`.
std::string with_line_rest_replaced(const std::string& text, std::string_view prefix, std::string_view stand_in) {
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t feed = text.find('\n', start);
    std::size_t end = feed == std::string::npos ? text.size() : feed;
    std::string_view line(text.data() + start, end - start);
    if (line.substr(0, prefix.size()) == prefix) {
      out += prefix;
      out += stand_in;
    } else {
      out += line;
    }
    if (feed != std::string::npos) out += '\n';
    start = end + 1;
  }
  return out;
}

// Runs the binary with the words and waits for it.
program_result program_run_binary(const std::string& binary, const std::vector<std::string>& words,
                                  const program_run_options& options) {
  program_result result;
  // The capture folder and its two files are removed when the function returns, after their text
  // has been read into result.
  temporary_directory capture;
  std::filesystem::path out_path = capture.path / "stdout";
  std::filesystem::path err_path = capture.path / "stderr";
  int out_fd = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  int err_fd = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (out_fd < 0 || err_fd < 0) return result;
  pid_t child = ::fork();
  if (child == 0) program_start(binary, words, options, out_fd, err_fd);
  ::close(out_fd);
  ::close(err_fd);
  if (child < 0) return result;
  // Called before waiting, so the hook can act on the live child, for example by signalling it.
  if (options.while_running) options.while_running(child);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  result.exited = WIFEXITED(status);
  result.status = result.exited ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  result.out = file_text(out_path);
  result.err = file_text(err_path);
  return result;
}

/// Asks, as the user, whether the program may be started and the folder written in: 0 if so,
/// else the error number of the first refusal (or -1 if the check itself could not be made).
int check_reach_as(uid_t user, const std::filesystem::path& program, const std::filesystem::path& folder) {
  // The probe reports through its exit status: errno cut to its low byte for a refused access, and
  // 255 when the user switch itself failed.
  pid_t child = ::fork();
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0) ::_exit(255);
    if (::access(program.c_str(), X_OK) != 0) ::_exit(errno & 0xFF);
    if (::access(folder.c_str(), W_OK | X_OK) != 0) ::_exit(errno & 0xFF);
    ::_exit(0);
  }
  if (child < 0) return -1;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 255) return -1;
  return WEXITSTATUS(status);
}
}  // namespace

program_result program_run(const std::vector<std::string>& words, const program_run_options& options) {
  return program_run_binary(options.program.empty() ? QUORBEL_BINARY : options.program.string(), words, options);
}

other_user_run::other_user_run(const std::filesystem::path& binary) : root("/tmp"), user(unprivileged_user()) {
  namespace fs = std::filesystem;
  // The root lies in /tmp rather than the folder TMPDIR names, which the other user may not reach.
  if (root.path.empty()) {
    unusable = "no folder could be made under /tmp";
    return;
  }
  program = root.path / binary.filename();
  work = root.path / "work";
  const fs::perms everyone_enters = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec;
  std::error_code error;
  fs::permissions(root.path, everyone_enters, error);
  // Each step runs only if all before it succeeded, so the first error is the one reported.
  if (!error) fs::copy_file(binary, program, error);
  if (!error) fs::permissions(program, everyone_enters, error);
  if (!error) fs::create_directory(work, error);
  if (!error) fs::permissions(work, fs::perms::all, error);
  if (error) {
    unusable = "cannot copy the program to " + root.path.string() + ": " + error.message();
    return;
  }
  // User 0 means the tests are not root and the run keeps the current user, so there is nothing to
  // check.
  if (user == 0) return;
  int refused = check_reach_as(user, program, work);
  if (refused != 0) {
    unusable = "user " + std::to_string(user) + " cannot run " + program.string() + " in " + work.string() + ": " +
               (refused > 0 ? std::strerror(refused) : "the check as that user failed");
  }
}

program_result program_run(const other_user_run& place, const std::vector<std::string>& words,
                           program_run_options options) {
  options.directory = place.work;
  options.user = place.user;
  options.program = place.program;
  return program_run(words, options);
}

program_result program_run_in(const std::filesystem::path& directory, const std::vector<std::string>& words,
                              program_run_options options) {
  options.directory = directory;
  return program_run(words, options);
}

void expect_exit_zero(const program_result& result) {
  EXPECT_TRUE(result.exited) << "ended by signal " << result.signal;
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
}

void expect_clean_end(const program_result& result) {
  expect_exit_zero(result);
  EXPECT_EQ(console_unprefixed_line(result.out), "");
}

uid_t unprivileged_user() { return ::geteuid() == 0 ? 65534 : 0; }

std::string console_unprefixed_line(const std::string& console) {
  for (const std::string& line : text_lines(console)) {
    // rfind with position 0 tests whether the line starts with the prefix.
    bool prefixed = line.rfind("#   ", 0) == 0 || line.rfind("# ! ", 0) == 0 || line.rfind("quorbel: ", 0) == 0;
    // An empty unprefixed line is named, since "" already means that every line carries a prefix.
    if (!prefixed) return line.empty() ? "(an empty line)" : line;
  }
  return "";
}

std::string console_after_echo(const std::string& console) {
  // The echo line is sought after a newline, so it is never taken from the first line; when it is
  // the last line and has no newline, nothing follows it and "" is returned.
  std::size_t echo = console.find("\nquorbel: ");
  if (echo == std::string::npos) return "(no echo line)\n" + console;
  std::size_t feed = console.find('\n', echo + 1);
  return feed == std::string::npos ? "" : console.substr(feed + 1);
}

std::string console_without_build_date(const std::string& console) {
  return with_line_rest_replaced(console, "#   Created: Date: ", "<build date>");
}

std::string output_without_date(const std::string& output) {
  return with_line_rest_replaced(output, "//  Date Created: ", "<date>");
}
