// Memory control: every record and text comes from checked allocation, which never hands back
// nothing. When the heap is exhausted, anywhere (standard containers included), the program
// prints its one out-of-memory error and ends at once with status 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

/// Prints the out-of-memory error whole on standard output and ends the process with status 0.
[[noreturn]] void memory_exhausted();

/// Installs memory_exhausted as the handler of failed `new` (standard containers included).
void memory_control_init();

/// Returns an uninitialised block of at least `size` bytes; never returns null.
void* memory_alloc(uint32_t size);

/// Releases a block from memory_alloc; releasing null does nothing.
void memory_free(void* block);

/// True for a record type whose records come from the record arena: a design holds millions of
/// them, and the arena gives each a few bytes of a large block instead of a heap block of its own.
/// Records of the arena are never given back one by one; the arena's blocks go back when its last
/// record has been deleted. Specialised to true after the record's definition.
template <class T>
inline constexpr bool record_in_arena = false;

/// False in builds with the address sanitizer: there every record keeps a heap block of its own,
/// so that the sanitizer checks each one's bounds and lifetime.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool record_arena_enabled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool record_arena_enabled = false;
#else
inline constexpr bool record_arena_enabled = true;
#endif
#else
inline constexpr bool record_arena_enabled = true;
#endif

/// An uninitialised block of `size` bytes aligned to `alignment` from the record arena; never
/// null. Counts one more record of the arena.
void* record_arena_alloc(std::size_t size, std::size_t alignment);
/// Counts one record of the arena less; when none is left, the arena's blocks are given back.
void record_arena_release();

/// Creates a value-initialised record; exhaustion ends the program through memory_exhausted.
template <class T>
T* record_new() {
  if constexpr (record_in_arena<T> && record_arena_enabled) {
    return ::new (record_arena_alloc(sizeof(T), alignof(T))) T();
  } else {
    return new T();
  }
}

/// Releases a record made by record_new.
template <class T>
void record_delete(T* record) {
  if constexpr (record_in_arena<T> && record_arena_enabled) {
    if (record == nullptr) return;
    record->~T();
    record_arena_release();
  } else {
    delete record;
  }
}

/// A text member of a record: it owns its own copy of its text, never shared with a caller's buffer.
using string_field = std::string;

/// The field becomes an own copy of the text.
inline void string_field_set(std::string_view text, string_field& field) { field.assign(text); }

/// Gives a fresh field the empty text.
inline void string_field_empty(string_field& field) { field.clear(); }

/// Releases the field's text; the field then holds nothing.
inline void string_field_free(string_field& field) { string_field().swap(field); }
