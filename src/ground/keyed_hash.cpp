#include "ground/keyed_hash.h"

#include <sys/random.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cstddef>

#include "ground/text.h"

namespace {

/// The four words of the hash state.
struct sip_state {
  uint64_t v0;
  uint64_t v1;
  uint64_t v2;
  uint64_t v3;
};

void sip_round(sip_state& s) {
  s.v0 += s.v1;
  s.v1 = std::rotl(s.v1, 13);
  s.v1 ^= s.v0;
  s.v0 = std::rotl(s.v0, 32);
  s.v2 += s.v3;
  s.v3 = std::rotl(s.v3, 16);
  s.v3 ^= s.v2;
  s.v0 += s.v3;
  s.v3 = std::rotl(s.v3, 21);
  s.v3 ^= s.v0;
  s.v2 += s.v1;
  s.v1 = std::rotl(s.v1, 17);
  s.v1 ^= s.v2;
  s.v2 = std::rotl(s.v2, 32);
}

/// Mixes one message word in with two rounds.
void sip_compress(sip_state& s, uint64_t word) {
  s.v3 ^= word;
  sip_round(s);
  sip_round(s);
  s.v0 ^= word;
}

/// Up to eight bytes as a little-endian word, each byte passed through `fold` first.
template <class Fold>
uint64_t sip_word(const char* bytes, std::size_t count, Fold fold) {
  uint64_t word = 0;
  for (std::size_t i = 0; i < count; ++i) {
    word |= static_cast<uint64_t>(static_cast<unsigned char>(fold(bytes[i]))) << (8 * i);
  }
  return word;
}

template <class Fold>
uint64_t sip_hash(std::string_view text, const keyed_hash_key& key, Fold fold) {
  sip_state s{key.k0 ^ 0x736f6d6570736575ull, key.k1 ^ 0x646f72616e646f6dull, key.k0 ^ 0x6c7967656e657261ull,
              key.k1 ^ 0x7465646279746573ull};
  std::size_t whole = text.size() - text.size() % 8;
  for (std::size_t at = 0; at < whole; at += 8) sip_compress(s, sip_word(text.data() + at, 8, fold));
  // The last word holds the bytes left over and, in its top byte, the length.
  uint64_t last = sip_word(text.data() + whole, text.size() - whole, fold) | static_cast<uint64_t>(text.size() & 0xFF)
                                                                                 << 56;
  sip_compress(s, last);
  s.v2 ^= 0xFF;
  for (int i = 0; i < 4; ++i) sip_round(s);
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

/// A fresh random key; should the system have no random source, the clock, the process id and
/// where the system placed the stack and the program stand in for it.
keyed_hash_key keyed_hash_draw_key() {
  keyed_hash_key key;
  uint64_t words[2] = {0, 0};
  if (::getrandom(words, sizeof words, 0) == static_cast<ssize_t>(sizeof words)) {
    key.k0 = words[0];
    key.k1 = words[1];
    return key;
  }
  int on_stack = 0;
  keyed_hash_key seed{static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()),
                      static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count())};
  uint64_t places[3] = {reinterpret_cast<std::uintptr_t>(&on_stack),
                        reinterpret_cast<std::uintptr_t>(&keyed_hash_draw_key), static_cast<uint64_t>(::getpid())};
  std::string_view bytes(reinterpret_cast<const char*>(places), sizeof places);
  key.k0 = keyed_hash(bytes, seed);
  seed.k0 ^= key.k0;
  key.k1 = keyed_hash(bytes, seed);
  return key;
}

}  // namespace

const keyed_hash_key& keyed_hash_run_key() {
  static const keyed_hash_key key = keyed_hash_draw_key();
  return key;
}

uint64_t keyed_hash(std::string_view text, const keyed_hash_key& key) {
  return sip_hash(text, key, [](char c) { return c; });
}

uint64_t keyed_hash_folded(std::string_view text, const keyed_hash_key& key) { return sip_hash(text, key, char_upper); }
