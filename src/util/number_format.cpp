#include "util/number_format.h"

#include <charconv>
#include <cstring>
#include <system_error>

char* number_format_fixed5(char* out, double value) {
  // The shortest-round-trip algorithm's fixed form with a precision is exact: it prints the
  // correctly rounded decimal of the binary value, as the C library's conversion does.
  std::to_chars_result result =
      std::to_chars(out, out + number_format_fixed5_size, value, std::chars_format::fixed, 5);
  if (result.ec != std::errc()) return out;
  // Only "inf", "-inf", "nan" and "-nan" are shorter than the field width of six.
  constexpr std::ptrdiff_t width = 6;
  std::ptrdiff_t length = result.ptr - out;
  if (length >= width) return result.ptr;
  std::ptrdiff_t pad = width - length;
  std::memmove(out + pad, out, static_cast<std::size_t>(length));
  std::memset(out, ' ', static_cast<std::size_t>(pad));
  return out + width;
}

char* number_format_int(char* out, int32_t value) {
  return std::to_chars(out, out + number_format_int_size, value).ptr;
}
