// The record arena behind record_new for the records of the design model: large blocks handed
// out front to back, given back only when the last record in them is deleted.
#include "ground/memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace {

/// One block of the record arena; its records follow this header.
struct arena_block {
  arena_block* previous;  ///< the block filled before this one, or none
};

/// The first block is small, for the small designs of the rule checks and tests; each later one
/// doubles up to the largest, so a large design takes a few hundred blocks.
constexpr std::size_t arena_first_block_size = std::size_t{64} << 10;
constexpr std::size_t arena_largest_block_size = std::size_t{4} << 20;

/// Size of a huge page of the processor's memory management.
constexpr std::size_t arena_huge_page_size = std::size_t{2} << 20;

/// The record arena.
struct record_arena {
  arena_block* last = nullptr;     ///< the block being filled, or none
  char* cursor = nullptr;          ///< its first free byte
  char* limit = nullptr;           ///< the end of its bytes
  std::size_t next_size = 0;       ///< size of the next regular block to take
  int64_t live = 0;                ///< records made and not yet deleted
};

record_arena the_arena;

/// A block of `size` bytes for the arena. Blocks of whole huge pages are aligned to them and
/// offered to the kernel as huge-page memory, so they fault in 2 MiB at a time.
void* arena_block_alloc(std::size_t size) {
  void* block = nullptr;
#if defined(MADV_HUGEPAGE)
  if (size % arena_huge_page_size == 0) {
    block = std::aligned_alloc(arena_huge_page_size, size);
    if (block != nullptr) ::madvise(block, size, MADV_HUGEPAGE);
  } else {
    block = std::malloc(size);
  }
#else
  block = std::malloc(size);
#endif
  if (block == nullptr) memory_exhausted();
  return block;
}

void arena_take_block(std::size_t size, std::size_t alignment) {
  std::size_t regular = the_arena.next_size < arena_first_block_size ? arena_first_block_size : the_arena.next_size;
  // A record larger than a regular block gets a block of its own size.
  std::size_t needed = sizeof(arena_block) + size + alignment;
  std::size_t taken = regular < needed ? needed : regular;
  auto* block = static_cast<arena_block*>(arena_block_alloc(taken));
  block->previous = the_arena.last;
  the_arena.last = block;
  the_arena.cursor = reinterpret_cast<char*>(block + 1);
  the_arena.limit = reinterpret_cast<char*>(block) + taken;
  the_arena.next_size = regular < arena_largest_block_size / 2 ? regular * 2 : arena_largest_block_size;
}

/// The first address at or after `at` that is a multiple of `alignment` (a power of two).
char* arena_align(char* at, std::size_t alignment) {
  auto address = reinterpret_cast<std::uintptr_t>(at);
  std::uintptr_t aligned = (address + alignment - 1) & ~static_cast<std::uintptr_t>(alignment - 1);
  return at + (aligned - address);
}

}  // namespace

void* record_arena_alloc(std::size_t size, std::size_t alignment) {
  char* at = the_arena.cursor == nullptr ? nullptr : arena_align(the_arena.cursor, alignment);
  if (at == nullptr || at > the_arena.limit || static_cast<std::size_t>(the_arena.limit - at) < size) {
    arena_take_block(size, alignment);
    at = arena_align(the_arena.cursor, alignment);
  }
  the_arena.cursor = at + size;
  ++the_arena.live;
  return at;
}

void record_arena_release() {
  if (--the_arena.live > 0) return;
  arena_block* block = the_arena.last;
  while (block != nullptr) {
    arena_block* previous = block->previous;
    std::free(block);
    block = previous;
  }
  the_arena = record_arena{};
}
