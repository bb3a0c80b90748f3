#include "program_run.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {
// Runs in the child: points the standard streams at their files and starts the program.
[[noreturn]] void program_start(const std::string& binary, const std::vector<std::string>& words,
                                const program_run_options& options, int out_fd, int err_fd) {
  if (::chdir(options.directory.c_str()) != 0) ::_exit(126);
  if (options.close_input) {
    ::close(0);
  } else {
    const char* input = options.input.empty() ? "/dev/null" : options.input.c_str();
    int in_fd = ::open(input, O_RDONLY);
    if (in_fd < 0 || ::dup2(in_fd, 0) < 0) ::_exit(126);
  }
  if (::dup2(out_fd, 1) < 0 || ::dup2(err_fd, 2) < 0) ::_exit(126);
  // The program meets the signals as a shell would start it.
  std::signal(SIGPIPE, SIG_DFL);
  std::signal(SIGXFSZ, SIG_DFL);
  if (options.close_output) ::close(1);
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
    if (::setgroups(0, nullptr) != 0 || ::setgid(options.user) != 0 || ::setuid(options.user) != 0) ::_exit(126);
  }
  if (options.address_limit != 0) {
    rlimit limit{options.address_limit, options.address_limit};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
  }
  ::alarm(options.timeout_seconds);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(binary.c_str()));
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  ::execv(binary.c_str(), argv.data());
  ::_exit(127);
}
}  // namespace

program_result program_run(const std::string& binary, const std::vector<std::string>& words,
                           const program_run_options& options) {
  program_result result;
  temporary_directory capture;
  // Another user may not reach the build folder (a clone in a folder only root can enter), so
  // that run starts a copy of the program from a folder every user can enter.
  temporary_directory reachable;
  std::string start = binary;
  if (options.user != 0) {
    namespace fs = std::filesystem;
    const fs::path copy = reachable.path / fs::path(binary).filename();
    std::error_code error;
    fs::copy_file(binary, copy, error);
    fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec, error);
    fs::permissions(reachable.path, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec,
                    error);
    start = copy.string();
  }
  std::filesystem::path out_path = capture.path / "stdout";
  std::filesystem::path err_path = capture.path / "stderr";
  int out_fd = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  int err_fd = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (out_fd < 0 || err_fd < 0) return result;
  pid_t child = ::fork();
  if (child == 0) program_start(start, words, options, out_fd, err_fd);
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

temporary_directory::temporary_directory() : temporary_directory(std::filesystem::temp_directory_path()) {}

temporary_directory::temporary_directory(const std::filesystem::path& base) {
  std::string pattern = (base / "quorbel-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
}

temporary_directory::~temporary_directory() {
  std::error_code ignored;
  if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

std::string file_text(const std::filesystem::path& path) {
  std::ifstream stream(path, std::ios::binary);
  std::ostringstream text;
  text << stream.rdbuf();
  return text.str();
}

void write_file_text(const std::filesystem::path& path, const std::string& text) {
  std::ofstream stream(path, std::ios::binary | std::ios::trunc);
  stream.write(text.data(), static_cast<std::streamsize>(text.size()));
}
