#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ground/text.h"

namespace {

/// parse_double must give the bits strtod gives, for every text strtod converts.
void expect_like_strtod(const std::string& text) {
  double expected = std::strtod(text.c_str(), nullptr);
  double got = 555.0;
  ASSERT_TRUE(parse_double(text, got)) << text;
  ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << text << ": " << got << " vs " << expected;
}

}  // namespace

TEST(ParseDouble, PlainDecimalsLikeTheStandardConversion) {
  // Random digit strings of 1 to 25 digits with the point anywhere (or nowhere), signed or not,
  // so the short forms and every reason to leave them (too many digits, an integer from 2^53 on,
  // more than 22 decimals) all occur.
  std::mt19937_64 random(1215);
  for (int i = 0; i < 200000; ++i) {
    std::size_t count = 1 + random() % 25;
    std::string digits;
    for (std::size_t k = 0; k < count; ++k) digits += static_cast<char>('0' + random() % 10);
    std::size_t point = random() % (count + 2);
    if (point <= count) digits.insert(point, ".");
    if (random() % 2) digits.insert(0, "-");
    expect_like_strtod(digits);
  }
}

TEST(ParseDouble, PlainDecimalsAtTheirEnds) {
  const char* texts[] = {"9007199254740992",
                         "9007199254740993",
                         "9007199254740991",
                         "-9007199254740993",
                         "900719925474099.3",
                         "0.9007199254740993",
                         "1234567890123456789",
                         "12345678901234567890",
                         "0.0000000000000000000001",
                         "0.00000000000000000000001",
                         "1.0000000000000000000000",
                         "0",
                         "-0",
                         "-0.",
                         "-.0",
                         "00000000000000000000.5",
                         "42748.89",
                         "-35053.4",
                         "5.",
                         ".5",
                         "0.1",
                         "000000000000000001.5",
                         "0.000000000000000001",
                         "-0.000000000000000001",
                         "00000000000000000001",
                         "0000000000000000001.5",
                         "-1234567890123456789."};
  for (const char* text : texts) expect_like_strtod(text);
}

TEST(ParseDouble, PlainLookingTextsThatAreNotPlain) {
  // Texts the plain form refuses take the general conversion, with its "%lf" reading.
  const struct {
    const char* text;
    bool converts;
    double value;
  } cases[] = {{"1.2.3", true, 1.2},
               {"12-3", true, 12.0},
               {"--1", false, 0},
               {".", false, 0},
               {"-.", false, 0},
               {"1e3", true, 1000.0},
               {"7 ", true, 7.0},
               {"3,5", true, 3.0},
               // The characters on either side of the digits, and a byte above 127.
               {"1/2", true, 1.0},
               {"1:5", true, 1.0},
               {"2.5:", true, 2.5},
               {"-/1", false, 0},
               {":1", false, 0},
               {"7\xb9", true, 7.0},
               {"\xb9", false, 0}};
  for (const auto& c : cases) {
    double out = 555.0;
    EXPECT_EQ(parse_double(c.text, out), c.converts) << c.text;
    EXPECT_EQ(out, c.converts ? c.value : 555.0) << c.text;
  }
}
