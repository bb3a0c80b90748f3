#include "ground/record_arena.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "ground/memory.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUORBEL_ARENA_POISONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORBEL_ARENA_POISONS 1
#endif
#endif

#if defined(QUORBEL_ARENA_POISONS)
#include <sanitizer/asan_interface.h>
#define ARENA_POISON(at, size) ASAN_POISON_MEMORY_REGION(at, size)
#define ARENA_UNPOISON(at, size) ASAN_UNPOISON_MEMORY_REGION(at, size)
#else
#define ARENA_POISON(at, size) ((void)(at), (void)(size))
#define ARENA_UNPOISON(at, size) ((void)(at), (void)(size))
#endif

/// One block of the record arena; its records follow this header.
struct arena_block {
  arena_block* previous;  ///< the block filled before this one, or none
  std::size_t size;       ///< bytes of the block, this header included
};

namespace {

/// The first block is small, for the small designs of the rule checks and tests; each later one
/// doubles up to the largest, so a large design takes a few hundred blocks.
constexpr std::size_t arena_first_block_size = std::size_t{64} << 10;
constexpr std::size_t arena_largest_block_size = std::size_t{4} << 20;

/// Size of a huge page of the processor's memory management.
constexpr std::size_t arena_huge_page_size = std::size_t{2} << 20;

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

void arena_take_block(record_arena& arena, std::size_t size, std::size_t alignment) {
  std::size_t regular = arena.next_size < arena_first_block_size ? arena_first_block_size : arena.next_size;
  // A record larger than a regular block gets a block of its own size.
  std::size_t needed = sizeof(arena_block) + size + alignment;
  std::size_t taken = regular < needed ? needed : regular;
  auto* block = static_cast<arena_block*>(arena_block_alloc(taken));
  block->previous = arena.last;
  block->size = taken;
  arena.last = block;
  arena.cursor = reinterpret_cast<char*>(block + 1);
  arena.limit = reinterpret_cast<char*>(block) + taken;
  arena.next_size = regular < arena_largest_block_size / 2 ? regular * 2 : arena_largest_block_size;
  // Until a record is handed out, none of its bytes may be touched.
  ARENA_POISON(arena.cursor, static_cast<std::size_t>(arena.limit - arena.cursor));
}

/// The first address at or after `at` that is a multiple of `alignment` (a power of two).
char* arena_align(char* at, std::size_t alignment) {
  auto address = reinterpret_cast<std::uintptr_t>(at);
  std::uintptr_t aligned = (address + alignment - 1) & ~static_cast<std::uintptr_t>(alignment - 1);
  return at + (aligned - address);
}

}  // namespace

void* record_arena_alloc(record_arena& arena, std::size_t size, std::size_t alignment) {
  char* at = arena.cursor == nullptr ? nullptr : arena_align(arena.cursor, alignment);
  if (at == nullptr || at > arena.limit || static_cast<std::size_t>(arena.limit - at) < size) {
    arena_take_block(arena, size, alignment);
    at = arena_align(arena.cursor, alignment);
  }
  arena.cursor = at + size;
  ARENA_UNPOISON(at, size);
  return at;
}

void record_arena_free(record_arena& arena) {
  arena_block* block = arena.last;
  while (block != nullptr) {
    arena_block* previous = block->previous;
    ARENA_UNPOISON(block, block->size);
    std::free(block);
    block = previous;
  }
  arena = record_arena{};
}

void record_arena_trim(record_arena& arena) {
  if (arena.last == nullptr) return;
  // Whole pages of the block being filled, past its last record, that a huge page brought in.
  auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  std::uintptr_t unused = (reinterpret_cast<std::uintptr_t>(arena.cursor) + page - 1) & ~(page - 1);
  std::uintptr_t end = reinterpret_cast<std::uintptr_t>(arena.limit) & ~(page - 1);
  if (unused < end) ::madvise(reinterpret_cast<void*>(unused), end - unused, MADV_DONTNEED);
}

void record_arena_adopt(record_arena& into, record_arena& from) {
  if (from.last == nullptr) return;
  // The rest of the block `from` was filling stays unused.
  record_arena_trim(from);
  if (into.last == nullptr) {
    into = from;
  } else {
    arena_block* oldest = from.last;
    while (oldest->previous != nullptr) oldest = oldest->previous;
    oldest->previous = into.last->previous;
    into.last->previous = from.last;
  }
  from = record_arena{};
}
