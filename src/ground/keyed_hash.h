// The keyed hash of names that input chooses: SipHash-2-4 under a key drawn at random once per
// process. Without the key no one can work out names that share a hash, so a file cannot be
// built to put all its names on one place of an index. Nothing the program writes may follow
// the hash: it differs from run to run.
//
// Beside it, the mix of the memos: direct-mapped caches keyed by the program's own values
// (addresses, layer numbers, coordinates), where a collision costs only a recomputation and so a
// fast, unkeyed mix serves.
#pragma once

#include <cstdint>
#include <string_view>

/// The 128-bit key of a keyed hash, as two little-endian words.
struct keyed_hash_key {
  uint64_t k0 = 0;
  uint64_t k1 = 0;
};

/// The key of this process: random, drawn at its first use and the same from then on.
const keyed_hash_key& keyed_hash_run_key();

/// SipHash-2-4 of the text under the key.
uint64_t keyed_hash(std::string_view text, const keyed_hash_key& key);

/// SipHash-2-4 of the text with its ASCII letters in upper case: texts equal but for the case of
/// their letters hash alike, and every other byte counts as it is.
uint64_t keyed_hash_folded(std::string_view text, const keyed_hash_key& key);

/// Mixes one word into a memo's hash; start from 0 and mix each word of the key in turn.
inline uint64_t memo_hash_mix(uint64_t hash, uint64_t word) {
  hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
  return hash ^ (hash >> 29);
}
