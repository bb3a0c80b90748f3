// A name held by a record of the design model: a copy of the text, as a string_field, in
// 12 bytes instead of 32. A design of a million pins keeps several million names, nearly all of
// a few characters, so names of up to 11 characters live inside the field and only longer ones
// take a block of their own, or show a block that a design keeps once for all its records
// (hold), since a long name is mostly one that many records repeat.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>

class name_field {
 public:
  name_field() noexcept { set_short_size(0); }
  explicit name_field(std::string_view text) { assign_new(text); }
  name_field(const name_field& other) { assign_new(other.view()); }
  name_field(name_field&& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.set_short_size(0);
  }
  ~name_field() { release(); }

  name_field& operator=(const name_field& other) {
    if (this != &other) assign(other.view());
    return *this;
  }
  name_field& operator=(name_field&& other) noexcept {
    if (this != &other) {
      release();
      std::memcpy(bytes_, other.bytes_, sizeof bytes_);
      other.set_short_size(0);
    }
    return *this;
  }

  /// The field becomes an own copy of the text.
  void assign(std::string_view text) {
    if (!is_long() && text.size() <= short_capacity) {
      // The text may be a part of this field's own: memmove copes with the overlap.
      if (!text.empty()) std::memmove(bytes_, text.data(), text.size());
      set_short_size(text.size());
      return;
    }
    // The text may be this field's own, so the new copy is made before the old one goes.
    name_field copy(text);
    *this = std::move(copy);
  }

  /// Longest text kept inside the field itself.
  static constexpr std::size_t inside_limit = 11;

  bool is_long() const { return bytes_[tag_at] >= held_tag; }
  /// True for a long text in a block of the field's own, which it frees.
  bool owns_block() const { return bytes_[tag_at] == long_tag; }

  /// Bytes of a block that holds a text of `size` characters for hold().
  static constexpr std::size_t held_block_size(std::size_t size) { return long_header + size + 1; }
  /// Writes the text into `block` (held_block_size bytes, 8-aligned) as hold() reads it.
  static void write_held_block(char* block, std::string_view text);
  /// The text of a block written by write_held_block.
  static std::string_view held_text(const char* block) {
    uint64_t size = 0;
    std::memcpy(&size, block, sizeof size);
    return {block + long_header, static_cast<std::size_t>(size)};
  }
  /// The field shows the text of a block written by write_held_block, which it does not own:
  /// many fields may show one block, which must outlive them. A copy owns its text again.
  void hold(const char* block) noexcept {
    release();
    std::memcpy(bytes_, &block, sizeof block);
    bytes_[tag_at] = held_tag;
  }
  std::size_t size() const { return is_long() ? long_size() : short_capacity - bytes_[tag_at]; }
  /// Bytes of a field: records place three of them with three 32-bit values in 48 bytes.
  static constexpr std::size_t field_size = 12;
  bool empty() const { return size() == 0; }
  const char* data() const { return is_long() ? block() + long_header : reinterpret_cast<const char*>(bytes_); }
  /// The text with a terminating NUL.
  const char* c_str() const { return data(); }
  std::string_view view() const { return {data(), size()}; }

  operator std::string_view() const { return view(); }
  operator std::string() const { return std::string(view()); }

  friend bool operator==(const name_field& a, const name_field& b) { return a.view() == b.view(); }
  friend bool operator==(const name_field& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const name_field& a, const char* b) { return a.view() == b; }
  friend std::ostream& operator<<(std::ostream& stream, const name_field& field);
  friend std::string operator+(const std::string& a, const name_field& b) {
    std::string joined = a;
    joined += b.view();
    return joined;
  }
  friend std::string operator+(std::string&& a, const name_field& b) {
    a += b.view();
    return std::move(a);
  }
  friend std::string operator+(const char* a, const name_field& b) {
    std::string joined = a;
    joined += b.view();
    return joined;
  }
  friend std::string operator+(const name_field& a, std::string_view b) {
    std::string joined(a.view());
    joined += b;
    return joined;
  }

 private:
  // A short text: bytes 0 to 10 hold it, NUL-terminated, and the last byte holds 11 minus its
  // size, which is itself the terminating NUL of a text of 11 characters. A long text: bytes 0
  // to 7 hold the address of its block, which holds the size and then the NUL-terminated text,
  // and the last byte holds the long tag, or the held tag when the block is not the field's.
  static constexpr std::size_t short_capacity = inside_limit;
  static constexpr std::size_t tag_at = 11;
  static constexpr std::size_t long_header = sizeof(uint64_t);
  static constexpr unsigned char long_tag = 0xFF;
  static constexpr unsigned char held_tag = 0xFE;

  void set_short_size(std::size_t size) {
    bytes_[size] = 0;
    bytes_[tag_at] = static_cast<unsigned char>(short_capacity - size);
  }
  char* block() const {
    char* address = nullptr;
    std::memcpy(&address, bytes_, sizeof address);
    return address;
  }
  std::size_t long_size() const;
  /// Fills a field that holds nothing to release.
  void assign_new(std::string_view text);
  void release() noexcept {
    if (owns_block()) release_block();
  }
  void release_block() noexcept;

  alignas(4) unsigned char bytes_[field_size];
};

/// The field becomes an own copy of the text.
inline void string_field_set(std::string_view text, name_field& field) { field.assign(text); }
/// Gives a fresh field the empty text.
inline void string_field_empty(name_field& field) { field.assign({}); }
