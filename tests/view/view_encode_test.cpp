// The texts the page is made of: base64, JSON strings, and the page's default name.
#include <gtest/gtest.h>

#include <string>

#include "view/view_encode.h"

TEST(ViewEncode, Base64OfTheStandardExamples) {
  struct {
    const char* bytes;
    const char* text;
  } const cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& c : cases) {
    std::string bytes = c.bytes;
    // The buffer is sized by view_base64_size and filled with '?', so a digit the encoder leaves
    // unwritten shows in the comparison. Each started group of three bytes takes four characters:
    // "f" becomes 4 characters, "foob" becomes 8.
    std::string text(view_base64_size(bytes.size()), '?');
    char* end = view_base64_encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), text.data());
    // The encoder returns one past its last character, so the distance from the start must equal
    // the predicted size.
    EXPECT_EQ(static_cast<std::size_t>(end - text.data()), text.size()) << c.bytes;
    EXPECT_EQ(text, c.text) << c.bytes;
  }
}

TEST(ViewEncode, Base64UsesEveryDigitAndEveryByte) {
  std::string bytes;
  // 256 = 85 * 3 + 1, so the text ends with a lone byte padded with two '='.
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  std::string text(view_base64_size(bytes.size()), '?');
  view_base64_encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), text.data());
  EXPECT_EQ(text.substr(0, 8), "AAECAwQF");
  // The last eight characters cover bytes 252 to 254 as one full group, then byte 255 with its
  // padding.
  EXPECT_EQ(text.substr(text.size() - 8), "/P3+/w==");
}

TEST(ViewEncode, JsonStringsAreValidUtf8AndSafeInAScript) {
  struct {
    std::string text;
    std::string json;
  } const cases[] = {
      {"GND", "\"GND\""},
      {"", "\"\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"tab\there\nnow", "\"tab\\u0009here\\u000anow\""},
      {"</script>", "\"\\u003c/script>\""},
      {std::string("nul\0x", 5), "\"nul\\u0000x\""},
      {"\x7f", "\"\\u007f\""},
      {"\xc3\xa9t\xc3\xa9", "\"\xc3\xa9t\xc3\xa9\""},  // valid UTF-8 stays
      {"\xe2\x82\xac \xf0\x9f\x94\x8c", "\"\xe2\x82\xac \xf0\x9f\x94\x8c\""},
      {"caf\xe9", "\"caf\xc3\xa9\""},                                // a Latin-1 byte
      {"\xc3", "\"\xc3\x83\""},                                      // a sequence cut short
      {"\xc0\xaf", "\"\xc3\x80\xc2\xaf\""},                          // an overlong form
      {"\xed\xa0\x80", "\"\xc3\xad\xc2\xa0\xc2\x80\""},              // a surrogate
      {"\xf4\x90\x80\x80", "\"\xc3\xb4\xc2\x90\xc2\x80\xc2\x80\""},  // beyond the last code point
  };
  // Quote, backslash, control bytes, DEL and '<' become escapes. Bytes that are not valid UTF-8
  // are re-encoded one by one as two-byte characters, so the output is always valid UTF-8.
  for (const auto& c : cases) {
    // The output starts with "[" so that the test shows view_json_string appends to the string
    // instead of replacing it.
    std::string out = "[";
    view_json_string(out, c.text);
    EXPECT_EQ(out, "[" + c.json) << c.text;
  }
}

TEST(ViewEncode, DefaultPageNameReplacesTheLastExtension) {
  struct {
    const char* neutral;
    const char* page;
  } const cases[] = {
      {"board.neutral", "board.html"},
      {"board", "board.html"},
      {"dir/board.v2.neutral", "dir/board.v2.html"},
      {"dir.v2/board", "dir.v2/board.html"},
      {".hidden", ".hidden.html"},
      {"dir/.hidden", "dir/.hidden.html"},
      {"board.", "board.html"},
      {"/abs/path/x.nf", "/abs/path/x.html"},
      {"board.html", "board.html.html"},  // never the neutral file itself
  };
  // Only the part after the last dot of the final path element is replaced. A name with no dot
  // there, or with only a leading dot, gets ".html" appended.
  for (const auto& c : cases) EXPECT_EQ(view_output_name(c.neutral), c.page) << c.neutral;
}
