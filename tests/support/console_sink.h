// The console sink: standard output sent into a scratch file while an action runs, so that what
// the program tells its user can be compared whole. The unit tests and the fuzz harnesses catch
// the console through it alike; it needs no test framework.
#pragma once

#include <functional>
#include <string>

/// Everything the action printed on standard output (what was printed before is flushed out
/// first and not caught). Not for nesting: an action must not catch the console itself.
std::string console_output(const std::function<void()>& action);
