// Saving sprites and the screen from the handheld renderer, through the
// engine's one image saver.
#include <algorithm>
#include <vector>

#include "desktop/image/image_saving.h"
#include "handheld/graphics/pixel_writers.h"
#include "handheld/graphics/soft_renderer.h"

namespace {

// The top-left w x h pixels of the image as blue, green, red bytes, rows
// bottom-up, as the saver takes them.
std::vector<uint8_t> BgrRowsBottomUp(const SoftImage& image, int32_t w, int32_t h) {
  std::vector<uint8_t> bytes(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
  size_t i = 0;
  for (int32_t y = h - 1; y >= 0; --y) {
    const uint16_t* row = image.Row(y);
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t c = ColorFromRgb565(row[x]);
      bytes[i++] = static_cast<uint8_t>(c >> 16);
      bytes[i++] = static_cast<uint8_t>(c >> 8);
      bytes[i++] = static_cast<uint8_t>(c);
    }
  }
  return bytes;
}

}  // namespace

// The key as the frame buffer holds it: through RGB565 and back. Nothing
// is drawn to find it out.
uint32_t SoftRenderer::ProbeKeyColor() {
  if (spriteKeyColor == kNoColorKey) return kNoStoredKey;
  const uint32_t c = ColorFromRgb565(Rgb565FromColor(static_cast<uint32_t>(spriteKeyColor)));
  return StoredKeyFromColor(static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8),
                            static_cast<uint8_t>(c >> 16));
}

bool SoftRenderer::SaveSprite(int32_t n, const char* path) {
  if (!IsSpriteNumber(n) || !path) return false;
  const SoftImage& image = spriteImages[n];
  if (!image.pixels) return false;
  // The record's size, which a render target's buffer is larger than until
  // its first grab; never more than the image holds.
  const SpriteRecord& record = sprites[n];
  const int32_t w = std::clamp<int32_t>(record.imageWidth, 0, image.width);
  const int32_t h = std::clamp<int32_t>(record.imageHeight, 0, image.height);
  const std::vector<uint8_t> bytes = BgrRowsBottomUp(image, w, h);
  return SaveImage(path, bytes.data(), w, h, w, h);
}

bool SoftRenderer::SaveScreen(const char* path) {
  if (!path || !screen.backBuffer) return false;
  SoftImage grab;
  if (!GrabScreenRectToSoftImage(grab, screen, 0, 0, screen.width, screen.height,
                                 static_cast<uint32_t>(spriteKeyColor)) ||
      !grab.pixels) {
    return false;
  }
  const std::vector<uint8_t> bytes = BgrRowsBottomUp(grab, grab.width, grab.height);
  return SaveImage(path, bytes.data(), grab.width, grab.height, grab.width, grab.height);
}
