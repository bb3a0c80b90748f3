// The large arrays of the board page (a few per terminal, a million terminals) live in memory
// that the kernel may back with huge pages: it then faults them in 2 MiB at a time instead of
// 4 KiB, which on a big board saves tens of thousands of page faults.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <vector>

#include "ground/memory.h"

/// Bytes of a huge page.
constexpr std::size_t view_huge_page = std::size_t{2} << 20;

/// Allocates blocks of at least a huge page as whole huge pages offered to the kernel as such;
/// smaller ones as usual. Exhaustion ends the program through memory_exhausted.
template <class T>
struct huge_page_allocator {
  using value_type = T;
  huge_page_allocator() = default;
  template <class U>
  huge_page_allocator(const huge_page_allocator<U>&) noexcept {}

  T* allocate(std::size_t count) {
    std::size_t bytes = count * sizeof(T);
    void* block = nullptr;
    if (bytes >= view_huge_page) {
      bytes = (bytes + view_huge_page - 1) / view_huge_page * view_huge_page;
      block = std::aligned_alloc(view_huge_page, bytes);
#if defined(MADV_HUGEPAGE)
      if (block != nullptr) ::madvise(block, bytes, MADV_HUGEPAGE);
#endif
    } else {
      block = std::malloc(bytes == 0 ? 1 : bytes);
    }
    if (block == nullptr) memory_exhausted();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, std::size_t) noexcept { std::free(block); }

  template <class U>
  bool operator==(const huge_page_allocator<U>&) const noexcept {
    return true;
  }
};

/// A vector whose storage comes from huge_page_allocator.
template <class T>
using view_array = std::vector<T, huge_page_allocator<T>>;
