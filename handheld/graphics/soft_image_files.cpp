// Saving sprites and the screen from the handheld renderer, through the
// engine's one image saver.
#include <vector>

#include "desktop/image/image_saving.h"
#include "handheld/graphics/pixel_writers.h"
#include "handheld/graphics/soft_renderer.h"

namespace {

// Blue, green, red bytes, rows bottom-up, as the saver takes them.
std::vector<uint8_t> BgrRowsBottomUp(const SoftImage& image) {
  std::vector<uint8_t> bytes(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) *
                             3);
  size_t i = 0;
  for (int32_t y = image.height - 1; y >= 0; --y) {
    const uint16_t* row = image.Row(y);
    for (int32_t x = 0; x < image.width; ++x) {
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
  const std::vector<uint8_t> bytes = BgrRowsBottomUp(image);
  return SaveImage(path, bytes.data(), image.width, image.height, image.width, image.height);
}

bool SoftRenderer::SaveScreen(const char* path) {
  if (!path || !screen.backBuffer) return false;
  SoftImage grab;
  if (!GrabScreenRectToSoftImage(grab, screen, 0, 0, screen.width, screen.height,
                                 static_cast<uint32_t>(spriteKeyColor)) ||
      !grab.pixels) {
    return false;
  }
  const std::vector<uint8_t> bytes = BgrRowsBottomUp(grab);
  return SaveImage(path, bytes.data(), grab.width, grab.height, grab.width, grab.height);
}
