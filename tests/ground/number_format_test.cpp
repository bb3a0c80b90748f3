#include "ground/number_format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

std::string printf_fixed5(double value) {
  char text[400];
  std::snprintf(text, sizeof text, "%6.5lf", value);
  return text;
}

std::string fixed5(double value) {
  char text[number_format_fixed5_size];
  return std::string(text, number_format_fixed5(text, value));
}

double from_bits(uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

/// Every value must come out as the C library writes it; the first that does not is shown
/// with its exact binary value.
void expect_all_like_printf(const std::vector<double>& values) {
  for (double value : values) {
    ASSERT_EQ(fixed5(value), printf_fixed5(value)) << std::hexfloat << value;
  }
}

}  // namespace

TEST(NumberFormatFixed5, KnownTexts) {
  const double infinity = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0.00000"},
      {-0.0, "-0.00000"},
      {-0.000004, "-0.00000"},  // a negative value rounding to zero keeps its sign
      {0.000005, "0.00001"},    // 5e-6 lies just above the half
      {0.015625, "0.01562"},    // 1/64: an exact tie goes to the even digit
      {0.046875, "0.04688"},    // 3/64: likewise, upwards
      {42748.89, "42748.89000"},
      {-0.5, "-0.50000"},
      {123456789012.345678, "123456789012.34567"},  // the nearest double lies below the half
      {1e22, "10000000000000000000000.00000"},
      {infinity, "   inf"},
      {-infinity, "  -inf"},
      {nan, "   nan"},
      {-nan, "  -nan"},
  };
  for (const auto& c : cases) EXPECT_EQ(fixed5(c.value), c.text) << std::hexfloat << c.value;
}

TEST(NumberFormatFixed5, LikePrintfOverRandomBitPatterns) {
  std::mt19937_64 random(20261215);
  std::vector<double> values;
  for (int i = 0; i < 200000; ++i) {
    uint64_t bits = random();
    if (((bits >> 52) & 0x7ff) == 0x7ff) continue;  // the non-finite patterns have their own cases
    values.push_back(from_bits(bits));
  }
  expect_all_like_printf(values);
}

TEST(NumberFormatFixed5, LikePrintfOverBoardSizedMagnitudes) {
  // Random mantissas with exponents from about 1e-12 to 1e21, where the five decimals matter.
  std::mt19937_64 random(77);
  std::vector<double> values;
  for (int i = 0; i < 300000; ++i) {
    uint64_t mantissa = random() & ((uint64_t{1} << 52) - 1);
    uint64_t exponent = 1023 - 40 + random() % 110;
    uint64_t sign = random() & 1;
    values.push_back(from_bits((sign << 63) | (exponent << 52) | mantissa));
  }
  expect_all_like_printf(values);
}

TEST(NumberFormatFixed5, LikePrintfNearRoundingBoundaries) {
  // The doubles around k + 0.000005 (k a multiple of 0.00001) and the exact binary ties j / 2^s.
  std::mt19937_64 random(5);
  std::vector<double> values;
  for (int i = 0; i < 60000; ++i) {
    double scale = std::pow(10.0, static_cast<double>(random() % 13));
    double k = std::floor(static_cast<double>(random() % 100000000) / 1e5 * scale * 1e5);
    double half = (k + 0.5) / 1e5;
    for (double value = std::nextafter(std::nextafter(half, 0.0), 0.0), n = 0; n < 5;
         value = std::nextafter(value, INFINITY), ++n) {
      values.push_back(value);
      values.push_back(-value);
    }
  }
  for (int shift = 1; shift <= 24; ++shift) {
    for (int i = 0; i < 2000; ++i) {
      double value = std::ldexp(static_cast<double>(random() % (uint64_t{1} << 40)), -shift);
      values.push_back(value);
      values.push_back(-value);
    }
  }
  expect_all_like_printf(values);
}

TEST(NumberFormatFixed5, LikePrintfAtTheEnds) {
  std::vector<double> values = {DBL_MAX,      -DBL_MAX,      1e300,    -1e300,    DBL_MIN,    -DBL_MIN,
                                DBL_TRUE_MIN, -DBL_TRUE_MIN, 5e-6,     -5e-6,     4.99999e-6, -4.99999e-6,
                                5.000001e-6,  -5.000001e-6,  9.999995, -9.999995, 0.999995};
  for (int k = 0; k <= 1023; ++k) {
    values.push_back(std::ldexp(1.0, k));
    values.push_back(-std::ldexp(1.0, -k));
  }
  for (int k = 0; k <= 308; ++k) {
    double power = std::pow(10.0, k);
    values.push_back(power);
    values.push_back(std::nextafter(power, 0.0));
    values.push_back(-std::nextafter(power, INFINITY));
  }
  for (int k = 0; k <= 100; ++k) values.push_back(-static_cast<double>(k) * 1e-7);
  // Around the ends of the exact integer path: 2^-18 (below it every value rounds to zero),
  // 2^53 (from it on values are integers) and 2^64 / 10^5 (the largest scaled value it holds).
  for (double edge : {std::ldexp(1.0, -18), std::ldexp(1.0, 53), 18446744073709551615.0 / 1e5}) {
    double value = edge;
    for (int n = 0; n < 40; ++n) value = std::nextafter(value, 0.0);
    for (int n = 0; n < 80; ++n, value = std::nextafter(value, INFINITY)) {
      values.push_back(value);
      values.push_back(-value);
    }
  }
  expect_all_like_printf(values);
}

TEST(NumberFormatFixed5, LikePrintfForEveryFiveDecimalFraction) {
  // Values from 1 up to 2^26 take a path of their own: every fraction k / 10^5 and the points
  // halfway between, with integer parts of each length it writes and at both of its ends.
  std::vector<double> values;
  for (double integer : {1.0, 10.0, 4321.0, 99999.0, 1234567.0, 67108863.0}) {
    for (int k = 0; k < 200000; ++k) {
      double value = integer + k / 2e5;
      values.push_back(value);
      values.push_back(-std::nextafter(value, 0.0));
    }
  }
  expect_all_like_printf(values);
}

TEST(NumberFormatFixed5, LikePrintfAroundTheEndsOfTheSmallValuePath) {
  // Its ends (1 and 2^26), values whose decimals carry into the integer part (up to a new digit,
  // and up to 2^26 itself), the exact ties (odd multiples of 1/64, as 10^5 / 64 = 1562.5) and
  // binary fractions of every length up to 40 places.
  std::vector<double> edges = {1.0, std::ldexp(1.0, 26), 2.0, 4.0, 1024.0};
  for (int digits = 1; digits <= 8; ++digits) edges.push_back(std::pow(10.0, digits) - 0.000005);
  edges.push_back(std::ldexp(1.0, 26) - 0.000005);
  std::vector<double> values;
  for (double edge : edges) {
    double value = edge;
    for (int n = 0; n < 50; ++n) value = std::nextafter(value, 0.0);
    for (int n = 0; n < 100; ++n, value = std::nextafter(value, INFINITY)) {
      values.push_back(value);
      values.push_back(-value);
    }
  }
  std::mt19937_64 random(26);
  for (int shift = 6; shift <= 40; ++shift) {
    for (int i = 0; i < 2000; ++i) {
      double value = std::ldexp(static_cast<double>((random() % (uint64_t{1} << 32)) | 1), -shift);
      values.push_back(value);
      values.push_back(-value);
    }
  }
  expect_all_like_printf(values);
}

TEST(NumberFormatInt, LikePrintf) {
  std::vector<int32_t> values = {0, 1, -1, 9, 10, -10, 2147483647, -2147483647 - 1};
  std::mt19937 random(3);
  for (int i = 0; i < 10000; ++i) values.push_back(static_cast<int32_t>(random()));
  for (int32_t value : values) {
    char expected[32];
    std::snprintf(expected, sizeof expected, "%d", value);
    char text[number_format_int_size];
    ASSERT_EQ(std::string(text, number_format_int(text, value)), expected);
  }
}
