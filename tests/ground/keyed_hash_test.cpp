#include "ground/keyed_hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ground/text.h"

namespace {

/// The key of the published SipHash-2-4 examples: the bytes 0 to 15.
constexpr keyed_hash_key example_key{0x0706050403020100ull, 0x0f0e0d0c0b0a0908ull};

/// The bytes 0, 1, ..., length - 1: the messages of the published examples.
std::string counting_bytes(std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text.push_back(static_cast<char>(i));
  return text;
}

}  // namespace

TEST(KeyedHash, PublishedExamples) {
  // Lengths around a whole word, where the last word changes from holding bytes to holding only
  // the length.
  const struct {
    std::size_t length;
    uint64_t hash;
  } cases[] = {
      {0, 0x726fdb47dd0e0e31ull}, {1, 0x74f839c593dc67fdull}, {2, 0x0d6c8009d9a94f5aull},
      {7, 0xab0200f58b01d137ull}, {8, 0x93f5f5799a932462ull}, {15, 0xa129ca6149be45e5ull},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(keyed_hash(counting_bytes(c.length), example_key), c.hash) << c.length;
    // None of the bytes 0 to 14 is a letter: folding leaves them as they are.
    EXPECT_EQ(keyed_hash_folded(counting_bytes(c.length), example_key), c.hash) << c.length;
  }
}

TEST(KeyedHash, FoldingTakesTheCaseOfLettersOnly) {
  // The folded hash is the plain hash of the text with its letters in capitals: bytes next to
  // the letters, and bytes above 127, stay what they are.
  const std::string texts[] = {
      "",
      "pad",
      "PAD",
      "Pad_1",
      "[{@`\\|]}^~_\x7f",
      "a longer name, over two words",
      "\xC1\xE1\xFF",
      "z",
      std::string("nul\0inside", 10),
  };
  for (const std::string& text : texts) {
    EXPECT_EQ(keyed_hash_folded(text, example_key), keyed_hash(text_upper(text), example_key)) << text;
  }
  EXPECT_NE(keyed_hash("pad", example_key), keyed_hash("PAD", example_key));
}

TEST(KeyedHash, TheKeyDecides) {
  const keyed_hash_key other{example_key.k0, example_key.k1 ^ 1};
  EXPECT_NE(keyed_hash("PAD", example_key), keyed_hash("PAD", other));
  // The key of the run is drawn once: every hash of the run uses the same one.
  const keyed_hash_key& run = keyed_hash_run_key();
  EXPECT_EQ(&run, &keyed_hash_run_key());
  EXPECT_FALSE(run.k0 == 0 && run.k1 == 0);
}
