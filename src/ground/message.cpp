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

/// The high bit of each byte of the word that is 0, and no other bit.
uint64_t zero_bytes(uint64_t word) { return ~(((word & ~byte_highs) + byte_ones * 0x7f) | word) & byte_highs; }

/// The high bit of each byte of the word that is a control character (1 to 31 but tab, and 127),
/// and no other bit.
uint64_t control_bytes(uint64_t word) {
  uint64_t below_space = ~(((word & ~byte_highs) + byte_ones * (0x80 - 0x20)) | word) & byte_highs;
  uint64_t plain_low = zero_bytes(word) | zero_bytes(word ^ (byte_ones * '\t'));
  return (below_space & ~plain_low) | zero_bytes(word ^ (byte_ones * 0x7f));
}
}  // namespace

void console_print(std::string_view text) {
  // Each control character becomes one "?", so a line read from a file can neither steer the
  // terminal nor start a line of its own, and a caret under it still stands under the same
  // character. The text goes out whole up to its first control character; from there on it is
  // copied through a block, eight characters at a time with their control characters replaced.
  const char* data = text.data();
  std::size_t size = text.size();
  uint64_t word = 0;
  std::size_t plain = 0;
  while (size - plain >= sizeof word) {
    std::memcpy(&word, data + plain, sizeof word);
    if (control_bytes(word) != 0) break;
    plain += sizeof word;
  }
  if (size - plain < sizeof word) {
    while (plain < size && !char_is_control(data[plain])) ++plain;
  }
  std::fwrite(data, 1, plain, stdout);
  char block[512];
  std::size_t used = 0;
  for (std::size_t at = plain; at < size;) {
    if (sizeof block - used < sizeof word) {
      std::fwrite(block, 1, used, stdout);
      used = 0;
    }
    if (size - at >= sizeof word) {
      std::memcpy(&word, data + at, sizeof word);
      uint64_t controls = (control_bytes(word) >> 7) * 0xff;
      word = (word & ~controls) | (byte_ones * '?' & controls);
      std::memcpy(block + used, &word, sizeof word);
      used += sizeof word;
      at += sizeof word;
    } else {
      block[used++] = char_is_control(data[at]) ? '?' : data[at];
      ++at;
    }
  }
  std::fwrite(block, 1, used, stdout);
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
