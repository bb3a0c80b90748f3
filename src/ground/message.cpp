#include "ground/message.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "ground/text.h"

char message_buffer[message_buffer_size];

void message_write(std::string_view text, std::string_view prefix) {
  if (text.size() > message_text_limit) text = text.substr(0, message_text_limit);
  console_print(prefix);
  console_print(text);
  console_end_line();
}

void message_note(std::string_view text) { message_write(text, "#   "); }

void message_error(std::string_view text) { message_write(text, "# ! "); }

namespace {
std::string_view message_vformat(const char* format, va_list arguments) {
  int length = std::vsnprintf(message_buffer, message_buffer_size, format, arguments);
  if (length < 0) {
    message_buffer[0] = '\0';
    return {};
  }
  std::size_t size = static_cast<std::size_t>(length);
  if (size >= message_buffer_size) size = message_buffer_size - 1;
  return {message_buffer, size};
}
}  // namespace

std::string_view message_format(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::string_view text = message_vformat(format, arguments);
  va_end(arguments);
  return text;
}

void message_notef(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::string_view text = message_vformat(format, arguments);
  va_end(arguments);
  message_note(text);
}

void message_errorf(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::string_view text = message_vformat(format, arguments);
  va_end(arguments);
  message_error(text);
}

namespace {
constexpr uint64_t byte_ones = 0x0101010101010101u;
constexpr uint64_t byte_highs = 0x8080808080808080u;

/// False if none of the eight bytes of the word is below 32 or 127, so none is a control
/// character; true if one may be (tab and byte 0 are below 32 but no control characters).
bool word_may_hold_control(uint64_t word) {
  uint64_t below_space = (word - byte_ones * 0x20) & ~word & byte_highs;
  uint64_t others = word ^ (byte_ones * 0x7f);
  uint64_t delete_byte = (others - byte_ones) & ~others & byte_highs;
  return (below_space | delete_byte) != 0;
}
}  // namespace

void console_print(std::string_view text) {
  // Runs of plain characters go out whole; each control character becomes one "?", so a line
  // read from a file can neither steer the terminal nor start a line of its own, and a caret
  // under it still stands under the same character. A run is passed over eight characters at a
  // time where none of them can be a control character.
  const char* data = text.data();
  std::size_t size = text.size();
  std::size_t start = 0;
  std::size_t at = 0;
  while (at < size) {
    uint64_t word = 0;
    if (size - at >= sizeof word) {
      std::memcpy(&word, data + at, sizeof word);
      if (!word_may_hold_control(word)) {
        at += sizeof word;
        continue;
      }
    }
    for (std::size_t end = std::min(size, at + sizeof word); at < end; ++at) {
      if (!char_is_control(data[at])) continue;
      std::fwrite(data + start, 1, at - start, stdout);
      std::fputc('?', stdout);
      start = at + 1;
    }
  }
  std::fwrite(data + start, 1, size - start, stdout);
}

void console_end_line() { std::fputc('\n', stdout); }

void console_flush() { std::fflush(stdout); }

void date_stamp(char* buffer, std::size_t size) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  date_stamp_format(local, buffer, size);
}

void date_stamp_format(const struct tm& time, char* buffer, std::size_t size) {
  std::snprintf(buffer, size, "%1d/%1d/%1d  %02d:%02d:%02d", time.tm_mon + 1, time.tm_mday, time.tm_year + 1900,
                time.tm_hour, time.tm_min, time.tm_sec);
}
