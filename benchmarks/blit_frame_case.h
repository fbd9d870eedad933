#pragma once
// The case both BLITFRAME benchmarks draw: one 48 x 48 frame of a
// character strip (288 x 672, six frames to a row) onto a 320 x 240 RGB565
// screen, keyed on the game's transparent colour. The destination x is odd
// so that the copy starts on the upper half of a 32-bit word.

#include <cstdint>

inline constexpr const char* kBlitFrameStrip = "chars/1.png";
inline constexpr int32_t kBlitFrameSize = 48;
inline constexpr int32_t kBlitFrame = 8;  // column 2 of row 1
inline constexpr int32_t kBlitFrameX = 137;
inline constexpr int32_t kBlitFrameY = 96;
// The game's transparent colour (0x009C20) and its RGB565 form.
inline constexpr int32_t kBlitFrameKey = 39968;
inline constexpr uint16_t kBlitFrameKey565 = 4 << 11 | 39 << 5;
