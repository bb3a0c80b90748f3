// The console sink: standard output (the C library's stdout, through which the program prints
// all it tells its user) sent into a text in memory while an action runs, so that the console can
// be compared whole and cut into its lines. Bytes written straight to descriptor 1 are not
// caught. The unit tests and the fuzz harnesses catch and read the console through it alike; it
// needs no test framework.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

/// Sends standard output into the sink from now on; what was printed before is flushed out first
/// and not caught. A catch is not nested in another.
void console_sink_begin();
/// Ends the catch, gives standard output back and returns what was printed meanwhile.
std::string console_sink_end();
/// The same, as a view of the sink's own text, valid until the next catch begins: no copy for a
/// caller that only reads it (a fuzz harness, whose consoles may run to megabytes).
std::string_view console_sink_end_view();

/// Everything the action printed on standard output: console_sink_begin, the action, then
/// console_sink_end (also when the action throws).
std::string console_output(const std::function<void()>& action);

/// The lines of a text; a final line feed ends the last line rather than starting an empty one.
std::vector<std::string> text_lines(std::string_view text);
