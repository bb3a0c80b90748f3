// The console lines of a report as the readers print them, for the tests to expect: the cited
// line "(number) text", the caret line under a column of it, and the message, each behind the
// error prefix and cut where the message writer cuts (1277 characters behind the prefix).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

/// "# ! (%06u) line": the line cited by its number.
std::string expected_cited_line(uint32_t number, std::string_view line);
/// "# ! " and the caret under character `column` of a cited line (nine places stand under
/// "(%06u) "); a caret beyond the cut goes with the blanks before it.
std::string expected_caret_line(std::size_t column);
/// "# ! " and the whole message ("Error: ... !").
std::string expected_error_line(std::string_view message);
/// A field report: the cited line, the caret line and the message.
std::string expected_field_report(uint32_t number, std::string_view line, std::size_t column, std::string_view message);
/// A statement or line report without a caret: the cited line and the message.
std::string expected_line_report(uint32_t number, std::string_view line, std::string_view message);
