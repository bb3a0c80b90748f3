// The record arena: the records of one design, millions of them, taken a few bytes each from
// large blocks handed out front to back. Nothing is given back one by one: the arena's owner
// ends the records' lives and then frees the arena, every block at once.
#pragma once

#include <cstddef>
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

/// Creates a value-initialised record of the arena.
template <class T>
T* record_arena_new(record_arena& arena) {
  return ::new (record_arena_alloc(arena, sizeof(T), alignof(T))) T();
}
