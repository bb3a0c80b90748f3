// The line report: how every reader tells its user about a faulty line. The line is cited with
// its number, "(%06u) %s", and below it either a caret under the faulty place and "Error: %s!",
// or a message that carries its own wording. Everything goes through message_error and is cut
// at the message limit like any other message; a caret beyond it is cut away with its blanks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

/// Prints "(%06u) %s" with the line number and the line text.
void line_report_line(uint32_t line_number, std::string_view line_text);
/// Prints the line, a caret line (nine blanks, `caret_column` blanks and "^", so the caret stands
/// under the character at that index of the line) and "Error: <message>!".
void line_report_error(uint32_t line_number, std::string_view line_text, std::size_t caret_column,
                       std::string_view message);
/// Prints the line and then the message as it is (it carries its own "Error: ...!").
void line_report_message(uint32_t line_number, std::string_view line_text, std::string_view message);
