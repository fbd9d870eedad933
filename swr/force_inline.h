#pragma once
// Inlining the rasterizer's inner loops depends on: every variant is its
// own copy of them, and a call in a loop costs as much as the pixel.

#if defined(__GNUC__)
#define SWR_INLINE [[gnu::always_inline]] inline
#define SWR_INLINE_LAMBDA __attribute__((always_inline))
#define SWR_NOINLINE [[gnu::noinline]]
#else
#define SWR_INLINE inline
#define SWR_INLINE_LAMBDA
#define SWR_NOINLINE
#endif

// The loop over a row's pixels: a function of its own where registers are
// few (32-bit ARM has 13 to spare, and the walk around the loop would push
// the loop's values onto the stack), inlined where they are plenty, which
// saves a call a row.
#if defined(__x86_64__) || defined(__aarch64__)
#define SWR_ROW_LOOP SWR_INLINE
#else
#define SWR_ROW_LOOP SWR_NOINLINE
#endif
