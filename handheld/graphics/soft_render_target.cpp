// Render targets of the handheld renderer. The handheld has one back buffer:
// a selected target draws into its top-left corner, whose previous content
// waits in the scratch sprite and comes back when the target is left; the
// drawn area is then grabbed into the target's sprite.
#include <utility>

#include "handheld/graphics/fixed_gl/gl_context.h"
#include "handheld/graphics/soft_renderer.h"
#include "handheld/upper_memory.h"

namespace {

// The largest buffer side a sprite record holds.
constexpr int32_t kLargestBufferSide = 16384;

bool IsTargetNumber(int32_t s) { return static_cast<uint32_t>(s) < kRenderTargetCount; }

// The smallest power of two >= size, at least 2; sizes up to
// kLargestBufferSide.
int32_t BufferSide(int32_t size) {
  int32_t side = 2;
  while (side < size) side *= 2;
  return side;
}

void SwapSoftImages(SoftImage& a, SoftImage& b) {
  std::swap(a.width, b.width);
  std::swap(a.height, b.height);
  std::swap(a.keyColor, b.keyColor);
  std::swap(a.hasKeyPixels, b.hasKeyPixels);
  std::swap(a.pixels, b.pixels);
  std::swap(a.rowFlags, b.rowFlags);
}

}  // namespace

void SoftRenderer::CreateRenderTarget(int32_t s, int32_t n, int32_t w, int32_t h) {
  if (!IsTargetNumber(s) || !IsSpriteNumber(n)) return;
  // A buffer the record's 16 bits or upper memory cannot hold leaves
  // everything as it was.
  if (w < 0 || h < 0 || w > kLargestBufferSide || h > kLargestBufferSide) return;
  const int32_t tw = BufferSide(w);
  const int32_t th = BufferSide(h);
  if (int64_t{tw} * th * 2 > int64_t{kUpperPageCount} * kUpperPageBytes) return;
  // Every pixel transparent: the key colour, every row flagged.
  RgbaImage clear;
  if (!SizeImage(clear, tw, th)) return;
  SoftImage picture;
  if (!ConvertToSoftImage(picture, clear, static_cast<uint32_t>(spriteKeyColor), nullptr)) return;
  FreeSprite(n);
  SwapSoftImages(spriteImages[n], picture);
  renderTargets[s].sprite = n;
  SpriteRecord& record = sprites[n];
  record.textureWidth = static_cast<int16_t>(tw);
  record.textureHeight = static_cast<int16_t>(th);
  record.imageWidth = static_cast<int16_t>(w);
  record.imageHeight = static_cast<int16_t>(h);
}

void SoftRenderer::SelectRenderTarget(int32_t s) {
  // A target never created selects nothing: drawing stays on the screen.
  if (!IsTargetNumber(s) || renderTargets[s].sprite < 0) return;
  if (currentTarget >= 0) EndRenderTarget();
  currentTarget = s;
  const SpriteRecord& record = sprites[renderTargets[s].sprite];
  const int32_t w = record.imageWidth;
  const int32_t h = record.imageHeight;
  SetViewport(0, 0, w, h);
  GrabScreenToSprite(ScratchSprite, 0, 0, w, h);
  FillRect(0, 0, static_cast<float>(w), static_cast<float>(h), spriteKeyColor);
  DrawSprite(renderTargets[s].sprite, 0, 0);
}

void SoftRenderer::EndRenderTarget() {
  // At exit the front end may have ended before the renderer: nothing is
  // drawn any more, the screen need not come back.
  if (!swr::ContextStarted()) {
    currentTarget = -1;
    return;
  }
  if (IsTargetNumber(currentTarget)) {
    const int32_t n = renderTargets[currentTarget].sprite;
    GrabScreenToSprite(n, 0, 0, sprites[n].imageWidth, sprites[n].imageHeight);
    // The saved screen goes back exactly: stored, not blended, and its
    // pixels of the key colour too.
    const SoftImage& saved = spriteImages[ScratchSprite];
    const int32_t w = saved.width < screen.viewWidth ? saved.width : screen.viewWidth;
    const int32_t h = saved.height < screen.viewHeight ? saved.height : screen.viewHeight;
    if (saved.pixels && screen.backBuffer && w > 0 && h > 0) {
      BlitterCopy(screen, GetUpperPhysAddr(saved.pixels), 0, 0, saved.width * 2, screen.viewX,
                  screen.viewY, w, h);
    }
  }
  SetViewport(0, 0, 0, 0);
  currentTarget = -1;
}
