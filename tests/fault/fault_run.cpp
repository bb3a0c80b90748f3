#include "fault_run.h"

#include <unistd.h>

program_result fault_run(const std::vector<std::string>& words, const fault_run_options& options) {
  return program_run(QUORBEL_BINARY, words, options);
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
