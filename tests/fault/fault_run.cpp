#include "fault_run.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

// Runs in the child: sets up the streams, the rights and the limit, and starts the program.
[[noreturn]] void fault_start(const std::vector<std::string>& words, const fault_run_options& options,
                              int out_fd, int err_fd) {
  if (::chdir(options.directory.c_str()) != 0) ::_exit(126);
  if (options.close_input) {
    ::close(0);
  } else {
    const char* input = options.input.empty() ? "/dev/null" : options.input.c_str();
    int in_fd = ::open(input, O_RDONLY);
    if (in_fd < 0 || ::dup2(in_fd, 0) < 0) ::_exit(126);
  }
  if (::dup2(out_fd, 1) < 0 || ::dup2(err_fd, 2) < 0) ::_exit(126);
  if (options.user != 0) {
    // A build with coverage counters writes them beside its objects, where the other user may
    // not write: they go to the run's own folder instead (and are lost with it).
    ::setenv("GCOV_PREFIX", (options.directory / ".coverage").c_str(), 1);
    if (::setgroups(0, nullptr) != 0 || ::setgid(options.user) != 0 || ::setuid(options.user) != 0) ::_exit(126);
  }
  if (options.address_limit != 0) {
    rlimit limit{options.address_limit, options.address_limit};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
  }
  ::alarm(options.timeout_seconds);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(QUORBEL_BINARY));
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  ::execv(QUORBEL_BINARY, argv.data());
  ::_exit(127);
}

}  // namespace

program_result fault_run(const std::vector<std::string>& words, const fault_run_options& options) {
  program_result result;
  temporary_directory capture;
  std::filesystem::path out_path = capture.path / "stdout";
  std::filesystem::path err_path = capture.path / "stderr";
  int out_fd = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  int err_fd = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (out_fd < 0 || err_fd < 0) return result;
  pid_t child = ::fork();
  if (child == 0) fault_start(words, options, out_fd, err_fd);
  ::close(out_fd);
  ::close(err_fd);
  if (child < 0) return result;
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

std::string fault_unprefixed_line(const std::string& console) {
  std::size_t start = 0;
  while (start < console.size()) {
    std::size_t feed = console.find('\n', start);
    std::string line = console.substr(start, feed == std::string::npos ? std::string::npos : feed - start);
    bool prefixed = line.rfind("#   ", 0) == 0 || line.rfind("# ! ", 0) == 0 || line.rfind("quorbel: ", 0) == 0;
    if (!prefixed) return line.empty() ? "(an empty line)" : line;
    if (feed == std::string::npos) break;
    start = feed + 1;
  }
  return "";
}

uid_t fault_unprivileged_user() { return ::geteuid() == 0 ? 65534 : 0; }
