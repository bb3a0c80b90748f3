#include "ground/message.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "support/console_sink.h"

namespace {
std::string printed_note(const std::string& text) {
  return console_output([&] { message_note(text); });
}
}  // namespace

TEST(Message, PrefixesAndLineFeed) {
  EXPECT_EQ(printed_note(""), "#   \n");
  EXPECT_EQ(console_output([] { message_error("Error: x [From File I/O]!"); }), "# ! Error: x [From File I/O]!\n");
}

TEST(Message, CutsTextAt1277Characters) {
  std::string exact(1277, 'a');
  EXPECT_EQ(printed_note(exact), "#   " + exact + "\n");
  EXPECT_EQ(printed_note(exact + "bcd"), "#   " + exact + "\n");
}

TEST(Message, ControlCharactersArePrintedAsQuestionMarksOneForOne) {
  // A line read from a file can neither steer the terminal nor start a console line of its own.
  EXPECT_EQ(printed_note("a\nb"), "#   a?b\n");
  EXPECT_EQ(printed_note("\x1b]0;title\x07\x1b[2J"), "#   ?]0;title??[2J\n");
  EXPECT_EQ(printed_note("line\rError"), "#   line?Error\n");
  EXPECT_EQ(printed_note(std::string("\x01\x1f\x7f", 3)), "#   ???\n");
  // Tab and every byte above 127 stay as they are.
  EXPECT_EQ(printed_note("a\tb \xc3\xa9\x80\xff"), "#   a\tb \xc3\xa9\x80\xff\n");
  EXPECT_EQ(console_output([] {
              console_print("x\ny");
              console_end_line();
            }),
            "x?y\n");
}

TEST(Message, EveryByteIsShownAsItselfOrOneQuestionMarkWhereverItStands) {
  // Each byte at each place of a line longer than two words of plain characters, and two of a
  // kind side by side: runs are passed over word by word, and a word's edge must not hide one.
  auto shown = [](unsigned char byte) {
    bool control = (byte >= 1 && byte <= 31 && byte != '\t') || byte == 127;
    return control ? '?' : static_cast<char>(byte);
  };
  const std::string plain = "ABCDEFGHIJKLMNOPQRSTUVWXYZ ~!";
  for (int byte = 0; byte < 256; ++byte) {
    for (std::size_t at = 0; at + 1 < plain.size(); ++at) {
      std::string line = plain;
      line[at] = static_cast<char>(byte);
      if (at % 3 == 0) line[at + 1] = static_cast<char>(byte);
      std::string expected;
      for (char c : line) expected.push_back(shown(static_cast<unsigned char>(c)));
      std::string printed = console_output([&] { console_print(line); });
      ASSERT_EQ(printed, expected) << "byte " << byte << " at " << at;
    }
  }
}

TEST(Message, LongTextsWithControlCharactersAreShownWhole) {
  // Past its first control character a text is copied through a block: every length around a
  // word and a block, with the control characters few, dense or alone, keeps each byte in place.
  auto shown = [](char byte) {
    auto value = static_cast<unsigned char>(byte);
    bool control = (value >= 1 && value <= 31 && value != '\t') || value == 127;
    return control ? '?' : byte;
  };
  struct pattern {
    const char* name;
    char (*byte_at)(std::size_t);
  };
  const pattern patterns[] = {
      {"every byte in turn", [](std::size_t at) { return static_cast<char>(at * 7 % 256); }},
      {"controls only", [](std::size_t at) { return static_cast<char>(1 + at % 31); }},
      {"one control then plain", [](std::size_t at) { return at == 3 ? '\x1b' : static_cast<char>('a' + at % 26); }},
      {"a control at the end", [](std::size_t at) { return at % 509 == 508 ? '\x7f' : '\t'; }},
  };
  for (const pattern& kind : patterns) {
    for (std::size_t length : {1u, 7u, 8u, 9u, 15u, 511u, 512u, 513u, 1277u, 1281u, 4099u}) {
      std::string line;
      for (std::size_t at = 0; at < length; ++at) line.push_back(kind.byte_at(at));
      std::string expected;
      for (char c : line) expected.push_back(shown(c));
      std::string printed = console_output([&] { console_print(line); });
      ASSERT_EQ(printed, expected) << kind.name << ", " << length << " bytes";
    }
  }
}

TEST(Message, FormattingIsBoundedByTheBuffer) {
  std::string long_name(5000, 'n');
  std::string_view text = message_format("Reading: %s [From Read Neutral File]", long_name.c_str());
  EXPECT_EQ(text.size(), 1281u);
  EXPECT_EQ(text, "Reading: " + std::string(1281 - 9, 'n'));
  std::string printed = console_output([&] { message_errorf("Error: %s!", long_name.c_str()); });
  EXPECT_EQ(printed.size(), 4u + 1277u + 1u);
}

TEST(DateStamp, NoLeadingZerosInTheDate) {
  std::tm time{};
  time.tm_year = 100;
  time.tm_mon = 0;
  time.tm_mday = 1;
  time.tm_min = 5;
  time.tm_sec = 9;
  char buffer[84];
  date_stamp_format(time, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "1/1/2000  00:05:09");
  time.tm_year = 98;
  time.tm_mon = 1;
  time.tm_mday = 9;
  time.tm_hour = 15;
  time.tm_min = 22;
  time.tm_sec = 39;
  date_stamp_format(time, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "2/9/1998  15:22:39");
  date_stamp(buffer, sizeof buffer);
  EXPECT_GE(std::string(buffer).size(), 14u);
}
