#pragma once
// Buffers for the rasterizer tests: a colour and a depth buffer of pitch x
// rows inside guard blocks of canary words, the render state that points
// at them, and small vertex builders.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "swr/rasterizer.h"
#include "swr/render_state.h"
#include "swr/vertex.h"

namespace swr_test {

inline constexpr uint16_t kCanary = 0xA5C3;

class RasterCanvas {
 public:
  RasterCanvas(int32_t width, int32_t height)
      : width_(width), height_(height), color_(Size(), kCanary), depth_(Size(), kCanary) {
    state.colorBuffer = color_.data() + kGuard;
    state.depthBuffer = depth_.data() + kGuard;
    state.pitch = width;
    state.rowCount = height;
    state.colorKeyEnabled = 0;
    Clear(0, 0xFFFF);
  }
  RasterCanvas(const RasterCanvas&) = delete;
  RasterCanvas& operator=(const RasterCanvas&) = delete;

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

  uint16_t Color(int32_t x, int32_t y) const { return state.colorBuffer[Index(x, y)]; }
  uint16_t Depth(int32_t x, int32_t y) const { return state.depthBuffer[Index(x, y)]; }
  void SetColor(int32_t x, int32_t y, uint16_t c) { state.colorBuffer[Index(x, y)] = c; }
  void SetDepth(int32_t x, int32_t y, uint16_t d) { state.depthBuffer[Index(x, y)] = d; }

  void Clear(uint16_t color, uint16_t depth) {
    Fill(state.colorBuffer, color);
    Fill(state.depthBuffer, depth);
  }

  // Whether every guard word before and after both buffers is untouched.
  bool GuardsIntact() const {
    static const std::vector<uint16_t> canaries(kGuard, kCanary);
    const size_t bytes = kGuard * sizeof(uint16_t);
    const size_t after = kGuard + static_cast<size_t>(width_ * height_);
    for (const std::vector<uint16_t>* buffer : {&color_, &depth_})
      if (std::memcmp(buffer->data(), canaries.data(), bytes) != 0 ||
          std::memcmp(buffer->data() + after, canaries.data(), bytes) != 0)
        return false;
    return true;
  }

  // Binds a texture the test keeps alive.
  void BindTexture(const std::vector<uint16_t>& pixels, int32_t width, int32_t height) {
    state.texturePixels = pixels.data();
    state.textureWidth = width;
    state.textureHeight = height;
    state.textureStride = width;
  }

  swr::RenderState state;

 private:
  static constexpr size_t kGuard = 4096;

  // memset when both bytes agree: the tests clear often and run unoptimised.
  void Fill(uint16_t* buffer, uint16_t value) {
    const size_t count = static_cast<size_t>(width_ * height_);
    if ((value >> 8) == (value & 0xFF)) {
      std::memset(buffer, value & 0xFF, count * sizeof(uint16_t));
      return;
    }
    for (size_t i = 0; i < count; ++i) buffer[i] = value;
  }
  size_t Size() const { return static_cast<size_t>(width_ * height_) + 2 * kGuard; }
  size_t Index(int32_t x, int32_t y) const { return static_cast<size_t>(y * width_ + x); }

  int32_t width_;
  int32_t height_;
  std::vector<uint16_t> color_;
  std::vector<uint16_t> depth_;
};

// A rasterizer over a canvas, clipped to the whole canvas.
struct RasterRig {
  RasterRig(int32_t width, int32_t height) : canvas(width, height), rasterizer(canvas.state) {
    rasterizer.SetClipRect(0, 0, width, height);
  }
  RasterCanvas canvas;
  swr::RasterizerSubdivAffine rasterizer;
};

// A vertex at 28.4 position (x, y) with depth z, w = 1.0 and the varyings.
inline swr::Vertex MakeVertex(int32_t x, int32_t y, uint32_t z = 0,
                              std::initializer_list<int32_t> varyings = {}, int32_t w = 0x10000) {
  swr::Vertex v;
  v.x = x;
  v.y = y;
  v.z = z;
  v.w = w;
  int i = 0;
  for (int32_t value : varyings) v.varying[i++] = value;
  return v;
}

// A vertex at the top-left corner of pixel (px, py).
inline swr::Vertex PixelVertex(int32_t px, int32_t py, uint32_t z = 0,
                               std::initializer_list<int32_t> varyings = {}) {
  return MakeVertex(px * 16, py * 16, z, varyings);
}

inline constexpr int32_t kOne = 0x10000;  // 1.0 in 16.16

inline const char* VariantName(int variant) {
  static const char* const kNames[16] = {"Plain",    "PlainZ",    "Lit",         "LitZ",
                                         "Color",    "ColorZ",    "ColorLit",    "ColorLitZ",
                                         "Tex",      "TexZ",      "TexLit",      "TexLitZ",
                                         "TexColor", "TexColorZ", "TexColorLit", "TexColorLitZ"};
  return kNames[variant & 15];
}

inline void ConfigureVariant(swr::RasterizerSubdivAffine& r, int variant) {
  r.Configure(static_cast<swr::ShaderKind>(variant >> 1), (variant & 1) != 0);
}

}  // namespace swr_test
