// The record arena: the records of one design, millions of them, taken a few bytes each from
// large blocks handed out front to back. Nothing is given back one by one: the arena's owner
// ends the records' lives and then frees the arena, every block at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

struct arena_block;

struct record_arena {
  arena_block* last = nullptr;  ///< the block being filled, or none
  char* cursor = nullptr;       ///< its first free byte
  char* limit = nullptr;        ///< the end of its bytes
  std::size_t next_size = 0;    ///< size of the next regular block to take
};

/// An uninitialised block of `size` bytes aligned to `alignment` (a power of two); never null.
/// In builds with the address sanitizer, every byte of a block not handed out is poisoned, so
/// a record that writes past its end is caught even inside the block.
void* record_arena_alloc(record_arena& arena, std::size_t size, std::size_t alignment);
/// Gives back every block; the arena is then empty and can be used again.
void record_arena_free(record_arena& arena);
/// Gives back the memory of the block being filled past its last record, whole pages of it that
/// were brought in (a huge page comes in whole): for an arena that takes no more records for a
/// long while. A record taken later there is still good.
void record_arena_trim(record_arena& arena);
/// Takes every block of `from` into `into`, whose block being filled stays the one it fills:
/// the records of both then live, and go, with `into`. `from` is left empty.
void record_arena_adopt(record_arena& into, record_arena& from);

/// Creates a value-initialised record of the arena.
template <class T>
T* record_arena_new(record_arena& arena) {
  return ::new (record_arena_alloc(arena, sizeof(T), alignof(T))) T();
}

/// A chunk of records of one kind, side by side; record_at(i) is the i-th of its `count`.
template <class T>
struct record_chunk {
  /// Records of a chunk: a few kilobytes, a small part of an arena block.
  static constexpr int32_t capacity = 256;
  record_chunk* next = nullptr;
  int32_t count = 0;
  alignas(T) unsigned char storage[capacity * sizeof(T)];

  T* record_at(int32_t index) { return std::launder(reinterpret_cast<T*>(storage) + index); }
  const T* record_at(int32_t index) const { return std::launder(reinterpret_cast<const T*>(storage) + index); }
};

/// Records of one kind kept in chunks of an arena, in the order they were added: a list of a
/// million small records with no link in each, walked front to back.
template <class T>
struct record_chunks {
  record_chunk<T>* head = nullptr;
  record_chunk<T>* tail = nullptr;
  std::size_t count = 0;  ///< records in every chunk
};

/// Adds a value-initialised record at the end of the list, in the arena.
template <class T>
T* record_chunks_append(record_arena& arena, record_chunks<T>& list) {
  record_chunk<T>* chunk = list.tail;
  if (chunk == nullptr || chunk->count == record_chunk<T>::capacity) {
    // Only the chunk's head is set: each record is made as it is added.
    chunk = ::new (record_arena_alloc(arena, sizeof(record_chunk<T>), alignof(record_chunk<T>))) record_chunk<T>;
    (list.tail == nullptr ? list.head : list.tail->next) = chunk;
    list.tail = chunk;
  }
  T* record = ::new (static_cast<void*>(chunk->storage + static_cast<std::size_t>(chunk->count) * sizeof(T))) T();
  ++chunk->count;
  ++list.count;
  return record;
}

/// Ends the life of every record of the list and leaves it empty; the bytes go back with the arena.
template <class T>
void record_chunks_end(record_chunks<T>& list) {
  for (record_chunk<T>* chunk = list.head; chunk != nullptr; chunk = chunk->next) {
    for (int32_t i = 0; i < chunk->count; ++i) chunk->record_at(i)->~T();
  }
  list = record_chunks<T>{};
}

/// Where a walk over a chunk list stands: at a record of `chunk`, up to the chunk `end` (none: to
/// the end of the list).
template <class T>
struct record_chunks_cursor {
  const record_chunk<T>* chunk = nullptr;
  int32_t index = 0;
  const record_chunk<T>* end = nullptr;
};

/// A cursor at the first record of the list.
template <class T>
record_chunks_cursor<T> record_chunks_first(const record_chunks<T>& list) {
  return {list.head, 0};
}

/// The record at the cursor, which moves on to the next; none when the list (or the cursor's
/// stretch of it) is done.
template <class T>
const T* record_chunks_next(record_chunks_cursor<T>& cursor) {
  while (cursor.chunk != cursor.end && cursor.index == cursor.chunk->count) {
    cursor.chunk = cursor.chunk->next;
    cursor.index = 0;
  }
  return cursor.chunk == cursor.end ? nullptr : cursor.chunk->record_at(cursor.index++);
}
