#include "ground/number_format.h"

#include <charconv>
#include <cstring>
#include <system_error>

namespace {

__extension__ typedef unsigned __int128 uint128;

/// Places after the point.
constexpr uint64_t decimals_scale = 100000;

/// The general path: the shortest-round-trip algorithm's fixed form with a precision prints the
/// correctly rounded decimal of the binary value, as the C library's conversion does.
char* format_fixed5_general(char* out, double value) {
  std::to_chars_result result = std::to_chars(out, out + number_format_fixed5_size, value, std::chars_format::fixed, 5);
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

/// The value times 10^5 rounded to the nearest integer, ties to even, computed exactly from the
/// value's binary form; false for the values it does not cover (integers from 2^53 on, results
/// from 2^64 on, infinities and NaNs), which take the general path.
bool scaled_rounded(uint64_t bits, uint64_t& scaled) {
  uint64_t exponent_bits = (bits >> 52) & 0x7FF;
  uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  if (exponent_bits == 0x7FF) return false;
  // value = mantissa * 2^-shift exactly.
  uint64_t mantissa = exponent_bits == 0 ? fraction : fraction | (uint64_t{1} << 52);
  int shift = exponent_bits == 0 ? 1074 : 1075 - static_cast<int>(exponent_bits);
  if (shift <= 0) return false;
  uint128 product = static_cast<uint128>(mantissa) * decimals_scale;  // below 2^70
  if (shift > 70) {
    // The product lies below half of 2^shift: the value rounds to zero.
    scaled = 0;
    return true;
  }
  uint128 quotient = product >> shift;
  uint128 remainder = product & ((static_cast<uint128>(1) << shift) - 1);
  uint128 half = static_cast<uint128>(1) << (shift - 1);
  if (remainder > half || (remainder == half && (quotient & 1) != 0)) ++quotient;
  if ((quotient >> 64) != 0) return false;
  scaled = static_cast<uint64_t>(quotient);
  return true;
}

}  // namespace

char* number_format_fixed5(char* out, double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  uint64_t scaled = 0;
  if (!scaled_rounded(bits, scaled)) return format_fixed5_general(out, value);
  // A negative value keeps its sign even where it rounds to zero ("-0.00000").
  if ((bits >> 63) != 0) *out++ = '-';
  out = std::to_chars(out, out + 20, scaled / decimals_scale).ptr;
  *out++ = '.';
  uint64_t decimals = scaled % decimals_scale;
  for (int place = 4; place >= 0; --place) {
    out[place] = static_cast<char>('0' + decimals % 10);
    decimals /= 10;
  }
  return out + 5;
}

char* number_format_int(char* out, int32_t value) {
  return std::to_chars(out, out + number_format_int_size, value).ptr;
}
