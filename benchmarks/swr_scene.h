#pragma once
// The rasterizer's benchmark scene: 320 x 240 RGB565 with a 16-bit depth
// buffer and a 64 x 64 texture; every pixel passes the depth test (equal
// depths pass, so nothing is cleared between draws). Two cases: the whole
// screen as two triangles, and halves of 8 x 8-pixel squares scattered
// over the screen.

#include <cstdint>
#include <random>
#include <vector>

#include "swr/rasterizer.h"
#include "swr/render_state.h"
#include "swr/vertex.h"

namespace swr_bench {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;
constexpr int32_t kSquares = 1000;  // small triangles: two per square

inline const char* const kVariantNames[16] = {
    "Plain", "PlainZ", "Lit",    "LitZ",    "Color",    "ColorZ",    "ColorLit",    "ColorLitZ",
    "Tex",   "TexZ",   "TexLit", "TexLitZ", "TexColor", "TexColorZ", "TexColorLit", "TexColorLitZ"};

class Scene {
 public:
  explicit Scene(int variant)
      : kind_(static_cast<swr::ShaderKind>(variant >> 1)),
        color_(kWidth * kHeight, 0),
        depth_(kWidth * kHeight, 0xFFFF),
        texture_(64 * 64),
        rasterizer_(state_) {
    std::mt19937 random(5);
    // No texel equals the colour key, so every pixel is written.
    for (uint16_t& texel : texture_) texel = static_cast<uint16_t>(random() & 0x7BEF);
    state_.colorBuffer = color_.data();
    state_.depthBuffer = depth_.data();
    state_.pitch = kWidth;
    state_.rowCount = kHeight;
    state_.texturePixels = texture_.data();
    state_.textureWidth = 64;
    state_.textureHeight = 64;
    state_.textureStride = 64;
    rasterizer_.SetClipRect(0, 0, kWidth, kHeight);
    rasterizer_.Configure(kind_, (variant & 1) != 0);
    rasterizer_.subdivide = 0;  // as the front end runs it

    const int32_t right = kWidth * 16, bottom = kHeight * 16;
    screen_ = {MakeVertex(0, 0, 0, 0),      MakeVertex(0, bottom, 0, 4),
               MakeVertex(right, 0, 4, 0),  MakeVertex(right, 0, 4, 0),
               MakeVertex(0, bottom, 0, 4), MakeVertex(right, bottom, 4, 4)};
    for (int i = 0; i < kSquares; ++i) {
      const auto x = static_cast<int32_t>(random() % ((kWidth - 8) * 16));
      const auto y = static_cast<int32_t>(random() % ((kHeight - 8) * 16));
      const swr::Vertex a = MakeVertex(x, y, 0, 0), b = MakeVertex(x, y + 128, 0, 1),
                        c = MakeVertex(x + 128, y, 1, 0), d = MakeVertex(x + 128, y + 128, 1, 1);
      squares_.insert(squares_.end(), {a, b, c, c, b, d});
    }
  }

  // Draws the screen's two triangles: kWidth * kHeight pixels.
  void DrawScreen() { Draw(screen_); }
  // Draws 2 * kSquares triangles of 32 pixels each.
  void DrawSquares() { Draw(squares_); }
  void SetSubdivided(bool on) { rasterizer_.subdivide = on; }

 private:
  // A vertex with u and v in turns of the texture, colours 0.75 and light
  // 200: values that leave every pixel of every kind written.
  swr::Vertex MakeVertex(int32_t x, int32_t y, int32_t u, int32_t v) const {
    swr::Vertex vertex;
    vertex.x = x;
    vertex.y = y;
    vertex.z = 0x12340000;
    vertex.w = 0x10000;
    int slot = 0;
    if (swr::HasTexture(kind_)) {
      vertex.varying[slot++] = u << 16;
      vertex.varying[slot++] = v << 16;
    }
    if (swr::HasColor(kind_))
      for (int c = 0; c < 3; ++c) vertex.varying[slot++] = 0xC000;
    if (swr::HasLight(kind_)) vertex.varying[slot++] = 200 << 16;
    return vertex;
  }

  // Through the interface, as the geometry pipeline calls it.
  void Draw(const std::vector<swr::Vertex>& vertices) {
    swr::IRasterizer& r = rasterizer_;
    for (size_t i = 0; i + 2 < vertices.size(); i += 3)
      r.DrawTriangle(vertices[i], vertices[i + 1], vertices[i + 2]);
  }

  swr::ShaderKind kind_;
  std::vector<uint16_t> color_;
  std::vector<uint16_t> depth_;
  std::vector<uint16_t> texture_;
  swr::RenderState state_;
  swr::RasterizerSubdivAffine rasterizer_;
  std::vector<swr::Vertex> screen_;
  std::vector<swr::Vertex> squares_;
};

}  // namespace swr_bench
