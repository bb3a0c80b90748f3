#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "design_file_fixture.h"
#include "input/neutral_fields.h"

namespace {

const char* const context = "Parsing TEST command [From Read Neutral File]";

}  // namespace

TEST(NeutralFieldViews, AFieldOutlivesTheLineItWasTakenFrom) {
  // Each field but the last is followed by a continuation: its view must keep its text while
  // the next lines replace the one it lay in, until the next field is read.
  design_file file;
  open_test_input(file, "X first -\n  second -\n -\n third\n");
  ASSERT_TRUE(design_file_next_line(file));
  std::string_view field;
  ASSERT_TRUE(design_file_read_field_view(file, field_long_text, field, context));
  EXPECT_EQ(field, "X");
  ASSERT_TRUE(design_file_read_field_view(file, field_short_text, field, context));
  EXPECT_EQ(file.line_number, 2u);
  EXPECT_EQ(field, "first");
  ASSERT_TRUE(design_file_read_field_view(file, field_short_text, field, context));
  EXPECT_EQ(file.line_number, 4u);  // the line holding only a continuation is followed too
  EXPECT_EQ(field, "second");
  ASSERT_TRUE(design_file_read_field_view(file, field_short_text, field, context));
  EXPECT_EQ(field, "third");
}

TEST(NeutralFieldViews, AValueOutlivesTheLineItWasTakenFrom) {
  design_file file;
  open_test_input(file, "C_PIN plain -\n 'quoted name' -\n last\n");
  ASSERT_TRUE(design_file_next_line(file));
  std::string_view keyword;
  ASSERT_TRUE(design_file_read_field_view(file, field_long_text, keyword, context));
  std::string_view value;
  ASSERT_EQ(design_file_read_value_view(file, value), 1);
  EXPECT_EQ(file.line_number, 2u);
  EXPECT_EQ(value, "plain");
  ASSERT_EQ(design_file_read_value_view(file, value), 1);
  EXPECT_EQ(file.line_number, 3u);
  EXPECT_EQ(value, "quoted name");
  ASSERT_EQ(design_file_read_value_view(file, value), 1);
  EXPECT_EQ(value, "last");
  value = "unchanged";
  EXPECT_EQ(design_file_read_value_view(file, value), 0);
  EXPECT_EQ(value, "unchanged");  // set only when a value was taken
}

TEST(NeutralFieldViews, AgreeWithTheCopyingReaders) {
  // The same lines read through views and through copies give the same texts and positions.
  const std::string content = "PAD pin 'P 1' thru none TOP -\n BOTTOM\nN_PIN -a,b ,c\n";
  design_file by_view;
  design_file by_copy;
  open_test_input(by_view, content);
  open_test_input(by_copy, content);
  for (int line = 0; line < 2; ++line) {
    ASSERT_TRUE(design_file_next_line(by_view));
    ASSERT_TRUE(design_file_next_line(by_copy));
    std::string_view view;
    std::string copy;
    ASSERT_TRUE(design_file_read_field_view(by_view, field_long_text, view, context));
    ASSERT_TRUE(design_file_read_field(by_copy, field_long_text, copy, context));
    EXPECT_EQ(view, copy);
    for (;;) {
      int16_t from_view = design_file_read_value_view(by_view, view, 83);
      int16_t from_copy = design_file_read_value(by_copy, copy, 83);
      ASSERT_EQ(from_view, from_copy);
      if (from_view == 0) break;
      EXPECT_EQ(view, copy);
      EXPECT_EQ(by_view.position, by_copy.position);
      EXPECT_EQ(by_view.line_number, by_copy.line_number);
    }
  }
}
