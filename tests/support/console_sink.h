// The console sink: standard output sent into a scratch file while an action runs, so that what
// the program tells its user can be compared whole, and the console cut into its lines. The unit
// tests and the fuzz harnesses catch and read the console through it alike; it needs no test
// framework.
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

/// Everything the action printed on standard output: console_sink_begin, the action, then
/// console_sink_end (also when the action throws).
std::string console_output(const std::function<void()>& action);

/// The lines of a text; a final line feed ends the last line rather than starting an empty one.
std::vector<std::string> text_lines(std::string_view text);
