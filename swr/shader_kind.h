#pragma once
// The eight shading kinds: texture * 4 + colour * 2 + light, each drawn with
// and without the depth test.

#include <array>
#include <cstdint>

namespace swr {

enum class ShaderKind : int32_t {
  Plain = 0,
  Lit = 1,
  Color = 2,
  ColorLit = 3,
  Tex = 4,
  TexLit = 5,
  TexColor = 6,
  TexColorLit = 7,
};

constexpr bool HasTexture(ShaderKind kind) { return (static_cast<int32_t>(kind) & 4) != 0; }
constexpr bool HasColor(ShaderKind kind) { return (static_cast<int32_t>(kind) & 2) != 0; }
constexpr bool HasLight(ShaderKind kind) { return (static_cast<int32_t>(kind) & 1) != 0; }

// 2 * texture + 3 * colour + light.
constexpr int32_t VaryingCount(ShaderKind kind) {
  return 2 * HasTexture(kind) + 3 * HasColor(kind) + HasLight(kind);
}

// Where each varying sits in a vertex of the kind (u and v first, then r, g,
// b, then light).
constexpr int32_t ColorSlot(ShaderKind kind) { return 2 * HasTexture(kind); }
constexpr int32_t LightSlot(ShaderKind kind) { return 2 * HasTexture(kind) + 3 * HasColor(kind); }

// Variant number: kind * 2 + 1 with the depth test, + 0 without.
constexpr int32_t VariantIndex(ShaderKind kind, bool depthTest) {
  return static_cast<int32_t>(kind) * 2 + (depthTest ? 1 : 0);
}

struct VaryingCounts {
  std::array<int32_t, 8> byKind;
  std::array<int32_t, 16> byVariant;  // by VariantIndex
};

inline constexpr VaryingCounts VaryingCountTable = {
    {0, 1, 3, 4, 2, 3, 5, 6},
    {0, 0, 1, 1, 3, 3, 4, 4, 2, 2, 3, 3, 5, 5, 6, 6},
};

}  // namespace swr
