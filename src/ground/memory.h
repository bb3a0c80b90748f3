// Memory control: every record and text comes from checked allocation, which never hands back
// nothing. When the heap is exhausted, anywhere (standard containers included), the program
// prints its one out-of-memory error and ends at once: quorbel with status 0, as on every path,
// the board viewer with the status of a run that failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

/// Prints the out-of-memory error whole on standard output, removes a pending temporary file and
/// ends the process with the status memory_control_init was given (0 until then).
[[noreturn]] void memory_exhausted();

/// Installs memory_exhausted as the handler of failed `new` (standard containers included); the
/// process then ends with `exit_status`.
void memory_control_init(int exit_status = 0);

/// True for a record type whose records live in a record arena (ground/record_arena.h): they
/// are made by record_arena_new and their lives end with their arena's owner, never through
/// record_new and record_delete. Specialised to true after the record's definition.
template <class T>
inline constexpr bool record_in_arena = false;

/// Creates a value-initialised record; exhaustion ends the program through memory_exhausted.
template <class T>
T* record_new() {
  static_assert(!record_in_arena<T>, "records of an arena are made by record_arena_new");
  return new T();
}

/// Releases a record made by record_new; a record of an arena only ends its life, and its
/// bytes go back with the arena.
template <class T>
void record_delete(T* record) {
  if constexpr (record_in_arena<T>) {
    if (record != nullptr) record->~T();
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
