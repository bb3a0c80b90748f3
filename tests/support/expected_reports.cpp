/*
 * Builds the console lines a test expects from a reader's report, each behind the "# ! " error
 * prefix and cut to the message writer's limit; the field and line reports join the cited line,
 * the caret line when there is one, and the message, in that order.
 */
#include "support/expected_reports.h"

#include <cstdio>

namespace {
/// Longest text the message writer prints behind its four-character prefix.
constexpr std::size_t printed_limit = 1277;

std::string error_prefixed(std::string text) {
  if (text.size() > printed_limit) text.resize(printed_limit);
  return "# ! " + text + "\n";
}
}  // namespace

std::string expected_cited_line(uint32_t number, std::string_view line) {
  char head[24];
  std::snprintf(head, sizeof head, "(%06u) ", number);
  return error_prefixed(head + std::string(line));
}

// Nine blanks stand under "(%06u) " for a number of up to six digits, so column 3 gives twelve
// blanks and then the caret.
std::string expected_caret_line(std::size_t column) { return error_prefixed(std::string(9 + column, ' ') + "^"); }

std::string expected_error_line(std::string_view message) { return error_prefixed(std::string(message)); }

std::string expected_field_report(uint32_t number, std::string_view line, std::size_t column,
                                  std::string_view message) {
  return expected_cited_line(number, line) + expected_caret_line(column) + expected_error_line(message);
}

std::string expected_line_report(uint32_t number, std::string_view line, std::string_view message) {
  return expected_cited_line(number, line) + expected_error_line(message);
}
