#include "ground/line_report.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "ground/message.h"
#include "ground/text.h"

namespace {
/// The printf precision that shows the whole text, or as much of it as a message can hold: the
/// writer cuts the report anyway, and formatting no more than it prints keeps a report on a huge
/// line as cheap as one on a short line.
int shown_length(std::string_view text) { return static_cast<int>(std::min(text.size(), message_buffer_size)); }

/// The console line of the last line a report cited, and what it was made of. A line with a fault
/// in each of its characters is cited by a report for each, one after the other: its console line
/// is made once for them all, and each report writes it again.
struct cited_line {
  uint32_t number = 0;
  std::string text;     ///< the text cited, as far as a report shows it
  std::string printed;  ///< the error line as message_error prints it, its line feed included
};

cited_line& last_cited() {
  // Never destroyed: a report may still be printed while the process ends.
  static cited_line& cited = *new cited_line;
  return cited;
}

/// Writes a text that holds no control character as it is: what console_print would print.
void console_write_plain(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }
}  // namespace

void line_report_line(uint32_t line_number, std::string_view line_text) {
  // The text as "%.*s" takes it: no more than a message holds, and up to its first byte 0.
  std::string_view shown = line_text.substr(0, static_cast<std::size_t>(shown_length(line_text)));
  if (const void* end = std::memchr(shown.data(), '\0', shown.size())) {
    shown = shown.substr(0, static_cast<std::size_t>(static_cast<const char*>(end) - shown.data()));
  }
  cited_line& cited = last_cited();
  if (cited.printed.empty() || cited.number != line_number || cited.text != shown) {
    // What message_errorf("(%06u) %.*s") prints: the prefix, the text cut at the writer's limit
    // with each control character shown as "?", and the line feed.
    char number[16];
    int length = std::snprintf(number, sizeof number, "(%06u) ", line_number);
    cited.printed.assign("# ! ");
    cited.printed.append(number, static_cast<std::size_t>(length));
    cited.printed.append(shown);
    cited.printed.resize(std::min(cited.printed.size(), 4 + message_text_limit));
    for (char& c : cited.printed) {
      if (char_is_control(c)) c = '?';
    }
    cited.printed.push_back('\n');
    cited.number = line_number;
    cited.text.assign(shown);
  }
  console_write_plain(cited.printed);
}

void line_report_error(uint32_t line_number, std::string_view line_text, std::size_t caret_column,
                       std::string_view message) {
  line_report_line(line_number, line_text);
  // Nine blanks stand under "(%06u) " (a longer number pushes the text right, not the caret); the
  // caret line is cut at the writer's limit like any other, its caret with it.
  static const std::string& blanks = *new std::string(message_text_limit, ' ');  // never destroyed
  std::size_t before_caret = 9 + std::min(caret_column, message_text_limit);
  console_write_plain("# ! ");
  if (before_caret < message_text_limit) {
    console_write_plain(std::string_view(blanks).substr(0, before_caret));
    console_write_plain("^\n");
  } else {
    console_write_plain(blanks);
    console_write_plain("\n");
  }
  message_errorf("Error: %.*s!", shown_length(message), message.data());
}

void line_report_message(uint32_t line_number, std::string_view line_text, std::string_view message) {
  line_report_line(line_number, line_text);
  message_error(message);
}
