/*
 * Builds and frees the out-of-line blocks of name_field. A text longer than the inline capacity
 * gets a malloc'd block holding an 8-byte size, the text and a NUL. The block's address goes into
 * the field's first bytes, and the last byte gets the long tag. release_block frees such a block
 * and leaves the field short and empty.
 */
#include "ground/name_field.h"

#include <cstdlib>
#include <ostream>

#include "ground/memory.h"

void name_field::assign_new(std::string_view text) {
  std::size_t size = text.size();
  if (size <= short_capacity) {
    if (size > 0) std::memcpy(bytes_, text.data(), size);
    set_short_size(size);
    return;
  }
  char* address = static_cast<char*>(std::malloc(long_header + size + 1));
  // malloc does not call the new handler, so exhaustion is sent to memory_exhausted here by hand.
  if (address == nullptr) memory_exhausted();
  uint64_t stored = size;
  std::memcpy(address, &stored, sizeof stored);
  std::memcpy(address + long_header, text.data(), size);
  address[long_header + size] = '\0';
  std::memcpy(bytes_, &address, sizeof address);
  bytes_[tag_at] = long_tag;
}

void name_field::write_held_block(char* block, std::string_view text) {
  uint64_t stored = text.size();
  std::memcpy(block, &stored, sizeof stored);
  if (!text.empty()) std::memcpy(block + long_header, text.data(), text.size());
  block[long_header + text.size()] = '\0';
}

std::size_t name_field::long_size() const {
  uint64_t size = 0;
  std::memcpy(&size, block(), sizeof size);
  return static_cast<std::size_t>(size);
}

std::ostream& operator<<(std::ostream& stream, const name_field& field) { return stream << field.view(); }

void name_field::release_block() noexcept {
  std::free(block());
  set_short_size(0);
}
