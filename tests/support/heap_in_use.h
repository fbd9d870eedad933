#pragma once
// What the heap holds for the process right now, as its allocator keeps
// the count: C library's in-use blocks and mapped blocks (mallinfo2), or,
// under a sanitizer, what its allocator has handed out and not taken
// back; freed blocks are not counted, nor a sanitizer's quarantine. Apart
// from the engine's own count of what it holds, so a test can hold that
// count to what was really taken. The figure is the process's: what other
// threads or test output allocate between two readings counts too.

#include <malloc.h>

#include <cstdint>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QUORRAL_SANITIZER_HEAP 1
#endif
#endif
#if !defined(QUORRAL_SANITIZER_HEAP) && defined(__SANITIZE_ADDRESS__)
#define QUORRAL_SANITIZER_HEAP 1
#endif
#ifdef QUORRAL_SANITIZER_HEAP
#include <sanitizer/allocator_interface.h>
#endif

inline int64_t HeapInUse() {
#ifdef QUORRAL_SANITIZER_HEAP
  return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
#else
  const struct mallinfo2 info = mallinfo2();
  return static_cast<int64_t>(info.uordblks + info.hblkhd);
#endif
}
