#include "ground/number_format.h"

#include <array>
#include <bit>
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

/// The eight decimal digits of a value below 10^8, one per byte in memory order on a
/// little-endian machine (the highest digit first) and without the '0' added, so that leading
/// zeros are zero bytes. Lane arithmetic: the value split into two halves of four digits, each
/// half into two pairs, each pair into two digits; no lane ever carries into the next.
uint64_t digit_bytes8(uint32_t value) {
  uint64_t high = value / 10000;
  uint64_t low = value - high * 10000;
  uint64_t halves = high | (low << 32);
  // x / 100 for x below 10^4 is (x * 10486) >> 20.
  uint64_t hundreds = ((halves * 10486) >> 20) & 0x0000007F0000007F;
  uint64_t pairs = hundreds | ((halves - hundreds * 100) << 16);
  // x / 10 for x below 100 is (x * 103) >> 10.
  uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000F;
  return tens | ((pairs - tens * 10) << 8);
}

constexpr uint64_t ascii_zeros = 0x3030303030303030;

/// The two characters of each number below 100, the tens first in memory on a little-endian
/// machine.
constexpr auto digit_pairs = [] {
  std::array<uint16_t, 100> table{};
  for (unsigned i = 0; i < 100; ++i) table[i] = static_cast<uint16_t>(('0' + i / 10) | (('0' + i % 10) << 8));
  return table;
}();

/// The point and the five decimals of a value below 10^5, as the first six bytes of a word in
/// memory order on a little-endian machine. The value times 429497 (2^32 / 10^4 rounded up) holds
/// the first digit above bit 32 and the rest as a binary fraction, from which each multiplication
/// by 100 lifts the next pair; exact for every value below 10^5.
uint64_t point_and_decimals(uint64_t decimals) {
  uint64_t fixed = decimals * 429497;
  uint64_t first = fixed >> 32;
  fixed = (fixed & 0xFFFFFFFF) * 100;
  uint64_t second = fixed >> 32;
  fixed = (fixed & 0xFFFFFFFF) * 100;
  uint64_t third = fixed >> 32;
  return '.' | ((first + '0') << 8) | (uint64_t{digit_pairs[second]} << 16) | (uint64_t{digit_pairs[third]} << 32);
}

/// The common case of a value from 1 up to 2^26, written without 128-bit arithmetic: the
/// integer part and the fraction come straight from the binary form, and the fraction times
/// 10^5 = 3125 * 2^5 fits 64 bits. The text goes out in whole words, which stay within the
/// caller's room; little-endian machines only. False for the values it does not cover, which the
/// exact general path takes.
bool format_fixed5_small(char*& out, uint64_t bits) {
  if constexpr (std::endian::native != std::endian::little) {
    return false;
  } else {
    uint64_t exponent = ((bits >> 52) & 0x7FF) - 1023;  // wraps for values below 1
    if (exponent >= 26) return false;
    uint64_t mantissa = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
    // value = mantissa * 2^-shift, shift from 27 to 52.
    unsigned shift = 52 - static_cast<unsigned>(exponent);
    uint64_t integer = mantissa >> shift;
    uint64_t fraction = mantissa & ((uint64_t{1} << shift) - 1);
    // fraction * 10^5 / 2^shift = fraction * 3125 / 2^(shift - 5); the product is below 2^64.
    uint64_t product = fraction * 3125;
    unsigned drop = shift - 5;
    uint64_t decimals = product >> drop;
    uint64_t rest = product & ((uint64_t{1} << drop) - 1);
    // Round to nearest, ties to even: up if twice the rest passes 2^drop, or equals it with an
    // odd last decimal (the parity of the scaled value, as 10^5 is even).
    decimals += (2 * rest + (decimals & 1)) > (uint64_t{1} << drop) ? 1 : 0;
    uint64_t carry = decimals >= decimals_scale ? 1 : 0;
    integer += carry;  // at most 2^26, below 10^8
    decimals -= carry * decimals_scale;

    char* at = out;
    *at = '-';
    at += bits >> 63;
    // The integer part is at least 1: its digit bytes are not all zero.
    uint64_t integer_digits = digit_bytes8(static_cast<uint32_t>(integer));
    int leading_zeros = std::countr_zero(integer_digits) / 8;
    uint64_t integer_word = (integer_digits + ascii_zeros) >> (8 * leading_zeros);
    std::memcpy(at, &integer_word, sizeof integer_word);
    at += 8 - leading_zeros;
    uint64_t decimal_word = point_and_decimals(decimals);
    std::memcpy(at, &decimal_word, sizeof decimal_word);
    out = at + 6;
    return true;
  }
}

}  // namespace

char* number_format_fixed5(char* out, double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  if (format_fixed5_small(out, bits)) return out;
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
