#include "ground/line_report.h"

#include <algorithm>

#include "ground/message.h"

namespace {
/// The printf precision that shows the whole text, or as much of it as a message can hold: the
/// writer cuts the report anyway, and formatting no more than it prints keeps a report on a huge
/// line as cheap as one on a short line.
int shown_length(std::string_view text) { return static_cast<int>(std::min(text.size(), message_buffer_size)); }
}  // namespace

void line_report_line(uint32_t line_number, std::string_view line_text) {
  message_errorf("(%06u) %.*s", line_number, shown_length(line_text), line_text.data());
}

void line_report_error(uint32_t line_number, std::string_view line_text, std::size_t caret_column,
                       std::string_view message) {
  line_report_line(line_number, line_text);
  // Nine blanks stand under "(%06u) " (a longer number pushes the text right, not the caret).
  int blanks = static_cast<int>(std::min(caret_column, message_text_limit));
  message_errorf("         %*s^", blanks, "");
  message_errorf("Error: %.*s!", shown_length(message), message.data());
}

void line_report_message(uint32_t line_number, std::string_view line_text, std::string_view message) {
  line_report_line(line_number, line_text);
  message_error(message);
}
