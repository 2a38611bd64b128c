// SPDX-License-Identifier: MIT
#include "runtime/core/heap.h"

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
#define QUARRY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUARRY_ASAN 1
#endif
#endif

#ifdef QUARRY_ASAN
// The sanitizer runtime's own count (its header does not ship with every compiler).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace quarry {

std::size_t heapInUseBytes() {
#ifdef QUARRY_ASAN
  // The sanitizer replaces malloc: glibc's figures would read zero.
  return __sanitizer_get_current_allocated_bytes();
#elif defined(__EMSCRIPTEN__)
  // The web build's allocator (dlmalloc) has only the older call.
  const struct mallinfo m = mallinfo();
  return static_cast<std::size_t>(m.uordblks);
#else
  // Chunks in use in the arena and the big ones served by mmap (which glibc moves between
  // the two as its threshold adapts).
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
#endif
}

void releaseFreeHeap() {
  // (A WebAssembly module's memory only grows: the web build has nothing to give back.)
#if !defined(QUARRY_ASAN) && !defined(__EMSCRIPTEN__)
  malloc_trim(0);
#endif
}

}  // namespace quarry
