#pragma once
// The keyboard of a program without the input layer: each engine scan code
// is read as the virtual key of a German layout (Y and Z exchanged), 255 for
// codes without a key. Caps Lock (58) maps to 0 and is never held.

#include <array>
#include <cstdint>

const std::array<uint16_t, 256>& FallbackVirtualKeys();

inline constexpr uint16_t kNoVirtualKey = 255;
