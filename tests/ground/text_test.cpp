/*
 * Tests the byte classes, the case-insensitive comparisons, the scanners and the number
 * converters. Character tests run over all 256 byte values, so bytes above 127 are covered where
 * char is signed. The scanners move a position taken by reference, and the converter tests start
 * each output at 555 to show a failed conversion leaves it untouched.
 */
#include "ground/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

TEST(CharClasses, SevenBitOnly) {
  for (char c : {' ', '\t', '\n', '\v', '\f', '\r'}) EXPECT_TRUE(char_is_space(c)) << int(c);
  EXPECT_TRUE(char_is_blank(' '));
  EXPECT_TRUE(char_is_blank('\t'));
  EXPECT_FALSE(char_is_blank('\n'));
  EXPECT_TRUE(char_is_alpha('q'));
  EXPECT_TRUE(char_is_digit('7'));
  // Bytes above 127 are neither letters, digits nor white space.
  for (int c = 128; c < 256; ++c) {
    // Where char is signed this is negative; each such byte must fall in no class and map to
    // itself under char_upper.
    char byte = static_cast<char>(c);
    EXPECT_FALSE(char_is_space(byte) || char_is_alpha(byte) || char_is_digit(byte)) << c;
    EXPECT_EQ(char_upper(byte), byte);
  }
  EXPECT_EQ(char_upper('a'), 'A');
  EXPECT_EQ(char_upper('_'), '_');
}

TEST(CharClasses, EveryByteInItsClasses) {
  // Each class spelled out as the set of bytes it holds, checked against all 256 entries.
  const struct {
    uint8_t flag;
    std::string members;
  } classes[] = {
      {char_class_space, " \t\n\v\f\r"},
      {char_class_blank, " \t"},
      {char_class_digit, "0123456789"},
      {char_class_upper, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
      {char_class_lower, "abcdefghijklmnopqrstuvwxyz"},
      {char_class_apart, std::string("\n\v\f\r'\",;", 8) + '\0'},
  };
  for (const auto& c : classes) {
    for (int byte = 0; byte < 256; ++byte) {
      char ch = static_cast<char>(byte);
      // The apart string is built with an explicit length and an appended '\0', so byte 0 is a
      // member of that class.
      bool member = c.members.find(ch) != std::string::npos;
      EXPECT_EQ(char_in_classes(ch, c.flag), member) << "class " << int(c.flag) << " byte " << byte;
    }
  }
  for (int byte = 0; byte < 256; ++byte) {
    char ch = static_cast<char>(byte);
    // Control bytes are 1 to 31 and 127; NUL and tab are not, and tab is blank instead.
    EXPECT_EQ(char_is_control(ch), (byte >= 1 && byte < 32 && byte != '\t') || byte == 127) << byte;
    EXPECT_EQ(char_is_apart(ch), char_in_classes(ch, char_class_apart)) << byte;
  }
}

TEST(TextCompare, CaseInsensitive) {
  EXPECT_TRUE(text_iequal("Signal_Top", "SIGNAL_TOP"));
  EXPECT_FALSE(text_iequal("TOP", "TOPS"));
  EXPECT_TRUE(text_istarts_with("tmils", "TMIL"));
  EXPECT_FALSE(text_istarts_with("tm", "TMIL"));
}

TEST(TextCompare, BoundedStopsWhereTextsEnd) {
  // Only the first seven characters are compared, so signal_top matches SIGNAL_; with a count of 0
  // nothing is compared and any texts match.
  EXPECT_TRUE(text_iequal_n("signal_top", "SIGNAL_", 7));
  EXPECT_FALSE(text_iequal_n("SIGNAL", "SIGNAL_", 7));  // shorter text ends before the key
  EXPECT_TRUE(text_iequal_n("abc", "ABC", 7));          // both end together
  EXPECT_FALSE(text_iequal_n("abcd", "ABC", 7));
  EXPECT_TRUE(text_iequal_n("anything", "other", 0));
}

TEST(Scanners, SkipAndCopy) {
  std::size_t position = 0;
  // The position moves past every character in the set: from 0 over two blanks to 2, on the x.
  skip_chars(position, "  x", " ");
  EXPECT_EQ(position, 2u);
  position = 3;
  skip_chars(position, "  x", " ");  // at the end: does not move
  EXPECT_EQ(position, 3u);

  std::string out = "old";
  position = 1;
  copy_until(position, "a,b", ",", out);  // standing on a separator: the empty text
  EXPECT_EQ(out, "");
  EXPECT_EQ(position, 1u);
  position = 0;
  // Copies from the position up to the first separator and stops on it: ab, with the position at 2
  // on the comma.
  copy_until(position, "ab,c", ",", out);
  EXPECT_EQ(out, "ab");
  EXPECT_EQ(position, 2u);
  EXPECT_FALSE(char_in_set(",", '\0'));
}

TEST(Scanners, ScanFields) {
  std::string first = "untouched";
  std::string second = "untouched";
  std::size_t position = 0;
  EXPECT_EQ(scan_fields(position, "    ", " ", {{&first, " "}}), 0);
  EXPECT_EQ(first, "untouched");

  position = 0;
  // Leading blanks are skipped and 12 is copied; the position ends at 5, on the 3, past the blank
  // that ended the field.
  EXPECT_EQ(scan_fields(position, "  12 34", " ", {{&first, " "}}), 1);
  EXPECT_EQ(first, "12");
  EXPECT_EQ(position, 5u);  // on the 3

  position = 0;
  // The separators between TOP and BOTTOM yield no empty field, so the second target gets BOTTOM
  // and two fields are counted.
  EXPECT_EQ(scan_fields(position, "TOP, ,BOTTOM", " ", {{&first, " ,"}, {&second, " ,"}}), 2);
  EXPECT_EQ(first, "TOP");
  EXPECT_EQ(second, "BOTTOM");
}

TEST(Scanners, StripEnclosing) {
  struct Case {
    const char* text;
    const char* stripped;
  } cases[] = {{"\"word\"", "word"}, {"word\"", "word"}, {"\"word", "word"}, {"", ""},
               {"\"", ""},           {"\"\"", ""},       {"w\"o", "w\"o"}};
  // A quote goes from either end on its own; a lone quote or a pair leaves the empty text, and an
  // inner quote stays.
  for (const Case& c : cases) {
    std::string text = c.text;
    strip_enclosing(text, '"');
    EXPECT_EQ(text, c.stripped) << c.text;
  }
}

TEST(Converters, ParseInt) {
  // After white space and one optional sign, the leading digits are read up to the first
  // non-digit. The conversion fails when no digit follows or the value leaves the 32-bit range.
  // Leading zeros do not count towards that range: twenty digits ending in 12 give 12.
  struct Case {
    const char* text;
    bool converts;
    int32_t value;
  } cases[] = {
      {"42abc", true, 42},
      {" \t-17", true, -17},
      {"+8", true, 8},
      {"1.5", true, 1},
      {"007", true, 7},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999999999999", false, 0},
      {"abc", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"+-3", false, 0},
      {"00000000000000000012", true, 12},
      {"00000000002147483647", true, 2147483647},
      {"-0", true, 0},
      {"2147483647x", true, 2147483647},
      {"-2147483648.5", true, INT32_MIN},
      {"21474836470", false, 0},
      {"4294967296", false, 0},
      {"-4294967297", false, 0},
      {"18446744073709551617", false, 0},
      {"1/2", true, 1},
      {"1:2", true, 1},
      {"/1", false, 0},
      {":1", false, 0},
      {"-\xb9", false, 0},
  };
  for (const Case& c : cases) {
    int32_t out = 555;
    EXPECT_EQ(parse_int(c.text, out), c.converts) << c.text;
    EXPECT_EQ(out, c.converts ? c.value : 555) << c.text;
  }
}

TEST(Converters, ParseDouble) {
  // Hexadecimal forms convert, and an exponent without digits is left unread, so 1e gives 1.
  // Underflow gives 0, while overflow and inf, infinity and nan are refused.
  struct Case {
    const char* text;
    bool converts;
    double value;
  } cases[] = {
      {" -1.5e2", true, -150.0}, {"12abc", true, 12.0}, {"+2.5", true, 2.5}, {".5", true, 0.5},
      {"5.", true, 5.0},         {"1e", true, 1.0},     {"1e+", true, 1.0},  {"0x10", true, 16.0},
      {"-0x1p1", true, -2.0},    {"1e-400", true, 0.0}, {"1e400", false, 0}, {"inf", false, 0},
      {"-infinity", false, 0},   {"nan", false, 0},     {"abc", false, 0},   {"", false, 0},
      {"-", false, 0},           {"+-1", false, 0},     {"\n7", true, 7.0},
  };
  for (const Case& c : cases) {
    double out = 555.0;
    EXPECT_EQ(parse_double(c.text, out), c.converts) << c.text;
    EXPECT_EQ(out, c.converts ? c.value : 555.0) << c.text;
  }
}

TEST(Converters, ParseDoubleMatchesStandardConversion) {
  // The fast path must give the same bits as the standard conversion.
  const char* texts[] = {"0.1",
                         "1234.56789",
                         "-0.0",
                         "3.14159265358979323846",
                         "1e22",
                         "2.2250738585072014e-308",
                         "123456789012345678901234567890",
                         "0.30000000000000004"};
  for (const char* text : texts) {
    double fast = 0;
    ASSERT_TRUE(parse_double(text, fast)) << text;
    EXPECT_EQ(fast, std::strtod(text, nullptr)) << text;
    // == treats -0.0 and 0.0 as equal, so the sign bit is compared separately.
    EXPECT_EQ(std::signbit(fast), std::signbit(std::strtod(text, nullptr))) << text;
  }
}
