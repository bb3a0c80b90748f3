#include "support/console_sink.h"

#include <sys/types.h>

#include <cstdio>
#include <cstdlib>

namespace {

/// Where standard output goes while it is caught: a stream of the C library whose writes land in
/// one text of the process. The text keeps its memory from one catch to the next, so that a run
/// of a fuzz harness, one of millions, neither asks for fresh pages nor reads a file back.
struct console_sink {
  std::FILE* stream = nullptr;  ///< writes append to `text`
  std::FILE* saved = nullptr;   ///< the real standard output while a catch runs, else none
  std::string text;             ///< what the current or the last catch caught
};

[[noreturn]] void console_sink_fail(const char* what) {
  std::perror(what);
  std::abort();
}

ssize_t console_sink_write(void* cookie, const char* data, std::size_t size) {
  static_cast<console_sink*>(cookie)->text.append(data, size);
  return static_cast<ssize_t>(size);
}

console_sink& console_sink_get() {
  static console_sink& sink = *[] {
    // Never destroyed: an exit handler may still print through standard output.
    auto* made = new console_sink;
    made->stream = ::fopencookie(made, "w", {nullptr, console_sink_write, nullptr, nullptr});
    // Handed on in blocks, as a file would be; a message never lands in the text half written.
    if (made->stream == nullptr || std::setvbuf(made->stream, nullptr, _IOFBF, std::size_t{64} << 10) != 0) {
      console_sink_fail("console sink: stream");
    }
    return made;
  }();
  return sink;
}

}  // namespace

void console_sink_begin() {
  console_sink& sink = console_sink_get();
  std::fflush(stdout);
  sink.text.clear();
  // The C library's standard output is a variable of its own: every print through stdout (the
  // program prints nothing any other way) goes to the sink until it is put back. A catch begun
  // again before its end starts over.
  if (sink.saved == nullptr) sink.saved = stdout;
  stdout = sink.stream;
}

std::string_view console_sink_end_view() {
  console_sink& sink = console_sink_get();
  if (std::fflush(sink.stream) != 0) console_sink_fail("console sink: end");
  std::clearerr(sink.stream);
  if (sink.saved != nullptr) stdout = sink.saved;
  std::clearerr(stdout);
  sink.saved = nullptr;
  return sink.text;
}

std::string console_sink_end() { return std::string(console_sink_end_view()); }

std::string console_output(const std::function<void()>& action) {
  console_sink_begin();
  try {
    action();
  } catch (...) {
    console_sink_end_view();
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
