#include "desktop/image/sprite_texture.h"

#include <algorithm>

#include "desktop/image/normal_map.h"

namespace {

// The rectangle of an upload, in 64 bits so no offset can overflow.
struct SourceRect {
  int64_t x, y, w, h;
};

void CopyRectFlipped(const RgbaImage& image, const SourceRect& r, RgbaImage& texture) {
  const int64_t right = std::min<int64_t>(image.width, std::min(r.x + texture.width, r.x + r.w));
  const int64_t bottom =
      std::min<int64_t>(image.height, std::min(r.y + texture.height, r.y + r.h));
  for (int64_t sy = std::max<int64_t>(r.y, 0); sy < bottom; ++sy) {
    const int32_t row = static_cast<int32_t>(r.h - 1 - (sy - r.y));
    for (int64_t sx = std::max<int64_t>(r.x, 0); sx < right; ++sx) {
      const uint8_t* in = image.PixelAt(static_cast<int32_t>(sx), static_cast<int32_t>(sy));
      uint8_t* out = texture.PixelAt(static_cast<int32_t>(sx - r.x), row);
      out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = in[3];
    }
  }
}

bool CountsAsNeighbour(const RgbaImage& texture, int32_t x, int32_t y) {
  return x >= 1 && x <= texture.width - 2 && y >= 1 && y <= texture.height - 2 &&
         texture.PixelAt(x, y)[3] != 0;
}

void BleedTexel(RgbaImage& texture, int32_t x, int32_t y) {
  int32_t sum[3] = {0, 0, 0};
  int32_t count = 0;
  for (int32_t dy = -1; dy <= 1; ++dy) {
    for (int32_t dx = -1; dx <= 1; ++dx) {
      if ((dx == 0 && dy == 0) || !CountsAsNeighbour(texture, x + dx, y + dy)) continue;
      const uint8_t* n = texture.PixelAt(x + dx, y + dy);
      for (int c = 0; c < 3; ++c) sum[c] += n[c];
      ++count;
    }
  }
  uint8_t* texel = texture.PixelAt(x, y);
  for (int c = 0; c < 3; ++c) texel[c] = static_cast<uint8_t>(count > 0 ? sum[c] / count : 0);
}

}  // namespace

int32_t TextureSideFor(int32_t size) {
  int32_t side = 2;
  while (side < size && side < (1 << 30)) side *= 2;
  return side;
}

void BleedTransparentTexels(RgbaImage& texture) {
  for (int32_t y = 0; y < texture.height; ++y)
    for (int32_t x = 0; x < texture.width; ++x)
      if (texture.PixelAt(x, y)[3] == 0) BleedTexel(texture, x, y);
}

bool BuildSpriteTexture(const RgbaImage& image, int32_t x, int32_t y, int32_t w, int32_t h,
                        const SpriteTextureOptions& options, RgbaImage& texture) {
  SourceRect rect{x, y, w != 0 ? w : int64_t{image.width} - x, h != 0 ? h : int64_t{image.height} - y};
  if (rect.w < 1 || rect.h < 1) {
    EmptyImage(texture);
    return false;
  }
  const int64_t limit = std::max(options.maxTextureSize, 1);
  rect.w = std::min(rect.w, limit);
  rect.h = std::min(rect.h, limit);
  const int32_t side[2] = {TextureSideFor(static_cast<int32_t>(rect.w)),
                           TextureSideFor(static_cast<int32_t>(rect.h))};
  if (!SizeImage(texture, side[0], side[1])) return false;
  CopyRectFlipped(image, rect, texture);
  if (!options.nearest) BleedTransparentTexels(texture);
  if (options.normalMap && !HeightMapToNormalMap(texture)) {
    EmptyImage(texture);
    return false;
  }
  return true;
}
