/*
 * Keeps a name inline when it fits in short_capacity bytes; otherwise it keeps it in a
 * null-terminated malloc block whose pointer and size are packed into bytes_, with long_tag
 * marking that form.
 */
#include "util/name_field.h"

#include <cstdlib>
#include <ostream>

#include "control/memory.h"

void name_field::assign_new(std::string_view text) {
  std::size_t size = text.size();
  if (size <= short_capacity) {
    if (size > 0) std::memcpy(bytes_, text.data(), size);
    set_short_size(size);
    return;
  }
  char* address = static_cast<char*>(std::malloc(size + 1));
  if (address == nullptr) memory_exhausted();
  std::memcpy(address, text.data(), size);
  address[size] = '\0';
  std::memcpy(bytes_, &address, sizeof address);
  uint64_t stored = size;
  // The size is written lowest byte first into the bytes from size_at up to tag_at, and long_size
  // reads them back from the top down.
  for (std::size_t at = size_at; at < tag_at; ++at, stored >>= 8) {
    bytes_[at] = static_cast<unsigned char>(stored & 0xFF);
  }
  bytes_[tag_at] = long_tag;
}

std::size_t name_field::long_size() const {
  uint64_t size = 0;
  for (std::size_t at = tag_at; at > size_at; --at) size = (size << 8) | bytes_[at - 1];
  return static_cast<std::size_t>(size);
}

std::ostream& operator<<(std::ostream& stream, const name_field& field) { return stream << field.view(); }

void name_field::release() noexcept {
  if (!is_long()) return;
  std::free(block());
  set_short_size(0);
}
