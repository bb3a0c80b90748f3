#include "support/console_sink.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

/// The scratch file standard output goes to while it is caught: made once per process under
/// the temporary folder (TMPDIR) and unlinked at once, so nothing is left behind however the
/// process ends.
struct console_sink {
  int file = -1;          ///< the scratch file, emptied before each catch
  int saved_output = -1;  ///< the real standard output
};

[[noreturn]] void console_sink_fail(const char* what) {
  std::perror(what);
  std::abort();
}

console_sink& console_sink_get() {
  static console_sink sink = [] {
    console_sink made;
    std::string pattern = (std::filesystem::temp_directory_path() / "quorbel-console-XXXXXX").string();
    made.file = ::mkstemp(pattern.data());
    if (made.file < 0) console_sink_fail("console sink: scratch file");
    ::unlink(pattern.c_str());
    made.saved_output = ::dup(1);
    if (made.saved_output < 0) console_sink_fail("console sink: standard output");
    return made;
  }();
  return sink;
}

}  // namespace

void console_sink_begin() {
  console_sink& sink = console_sink_get();
  std::fflush(stdout);
  // The file and standard output share one offset: it goes back to the start with the bytes.
  if (::ftruncate(sink.file, 0) != 0 || ::lseek(sink.file, 0, SEEK_SET) != 0 || ::dup2(sink.file, 1) != 1) {
    console_sink_fail("console sink: begin");
  }
  std::clearerr(stdout);
}

std::string console_sink_end() {
  console_sink& sink = console_sink_get();
  std::fflush(stdout);
  std::string text;
  char block[65536];
  off_t offset = 0;
  ssize_t got = 0;
  while ((got = ::pread(sink.file, block, sizeof block, offset)) > 0) {
    text.append(block, static_cast<std::size_t>(got));
    offset += got;
  }
  if (::dup2(sink.saved_output, 1) != 1) console_sink_fail("console sink: end");
  std::clearerr(stdout);
  return text;
}

std::string console_output(const std::function<void()>& action) {
  console_sink_begin();
  try {
    action();
  } catch (...) {
    console_sink_end();
    throw;
  }
  return console_sink_end();
}

std::vector<std::string> text_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t feed = text.find('\n', start);
    if (feed == std::string_view::npos) feed = text.size();
    lines.emplace_back(text.substr(start, feed - start));
    start = feed + 1;
  }
  return lines;
}
