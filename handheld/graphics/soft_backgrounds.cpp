// The eight full-screen backgrounds of the handheld renderer; background 0
// starts every frame.
#include <algorithm>

#include "desktop/image/read_image_file.h"
#include "handheld/graphics/soft_renderer.h"
#include "handheld/upper_memory.h"

namespace {

bool IsBackgroundNumber(int32_t n) { return n >= 0 && n < kBackgroundCount; }

}  // namespace

bool SoftRenderer::LoadBackground(int32_t n, const char* path) {
  if (!IsBackgroundNumber(n) || !path) return false;
  RgbaImage image;
  // The old picture stays when the new one cannot be read or has no room.
  const SoftImageRoom room(backgrounds[n]);
  // No colour of the file is transparent, only alpha 0.
  if (!ReadImageFile(image, path, kNoColorKey, &room) || image.width <= 0 || image.height <= 0)
    return false;
  return ConvertToSoftImage(backgrounds[n], image, 0xFFFFFFFF, nullptr);
}

void SoftRenderer::DrawBackground(int32_t n) {
  if (!IsBackgroundNumber(n)) return;
  const SoftImage& image = backgrounds[n];
  DrawSoftImage(image, 0, 0, 0, 0, image.width, image.height);
}

void SoftRenderer::FreeBackground(int32_t n) {
  if (IsBackgroundNumber(n)) FreeSoftImage(backgrounds[n]);
}

void SoftRenderer::GrabScreenToBackground(int32_t n) {
  if (!IsBackgroundNumber(n)) return;
  GrabScreenRectToSoftImage(backgrounds[n], screen, 0, 0, screen.width, screen.height,
                            static_cast<uint32_t>(spriteKeyColor));
}

void SoftRenderer::BlitBackgroundImage(int32_t n) {
  if (!IsBackgroundNumber(n)) return;
  const SoftImage& image = backgrounds[n];
  if (!image.pixels) return;
  BlitterCopy(screen, GetUpperPhysAddr(image.pixels), 0, 0, image.width * 2, 0, 0,
              std::min(image.width, screen.width), std::min(image.height, screen.height));
}
