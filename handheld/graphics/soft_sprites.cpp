// Sprites and animation frames of the handheld renderer: loading, freeing,
// drawing (blitter copies, or the pixel writer under blending), grabs,
// pixel reads and what the shared collision test reads.
#include <algorithm>

#include "core/basic_number.h"
#include "desktop/image/alpha_mask.h"
#include "desktop/image/anim_strip.h"
#include "desktop/image/read_image_file.h"
#include "handheld/graphics/pixel_writers.h"
#include "handheld/graphics/soft_image_collisions.h"
#include "handheld/graphics/soft_renderer.h"
#include "handheld/upper_memory.h"

namespace {

// Largest side accepted for a loaded picture: the sprite record keeps its sizes in int16_t, and
// this is that type's maximum.
constexpr int32_t kLargestSide = 32767;

// The source pixel nearest the centre of each destination pixel of a
// stretch of `size` source pixels over `span`: floor((2d + 1) * size /
// (2 * span)) for destination pixel d, stepped pixel by pixel without a
// division.
class NearestSource {
 public:
  // Splits 2 * size by 2 * span into a whole step and a remainder step, then starts at destination
  // pixel `first`. For size 3 over span 5 from 0, the indices come out 0, 0, 1, 2, 2. The span
  // must be nonzero; the stretch draw rules out a zero height and an empty clip before building
  // one.
  NearestSource(int64_t size, int64_t span, int64_t first)
      : denominator_(2 * span), step_(2 * size / denominator_), stepRest_(2 * size % denominator_) {
    const int64_t numerator = (2 * first + 1) * size;
    index_ = numerator / denominator_;
    rest_ = numerator % denominator_;
  }
  int64_t Index() const { return index_; }
  // Moves to the next destination pixel by adding the whole step and the remainder step, carrying
  // one when the remainder reaches the denominator, so rest_ always stays in [0, denominator).
  void Next() {
    index_ += step_;
    rest_ += stepRest_;
    if (rest_ >= denominator_) {
      ++index_;
      rest_ -= denominator_;
    }
  }

 private:
  int64_t denominator_;
  int64_t step_;
  int64_t stepRest_;
  int64_t index_ = 0;
  int64_t rest_ = 0;
};

}  // namespace

// Frees the slot first, so any failure below leaves the sprite free. The last argument is ignored.
bool SoftRenderer::LoadSprite(int32_t n, const char* path, int32_t key, bool) {
  if (!IsSpriteNumber(n)) return false;
  FreeSprite(n);
  RgbaImage picture;
  const SoftImageRoom room(spriteImages[n]);
  if (!path || !ReadImageFile(picture, path, key, &room)) return false;
  // Empty pictures are rejected, and so are sides that would not fit the record's int16_t sizes.
  if (picture.width <= 0 || picture.height <= 0 || picture.width > kLargestSide ||
      picture.height > kLargestSide) {
    return false;
  }
  // Out of upper memory the sprite stays free: a record with sizes but no
  // pixels would mislead every later size query.
  if (!ConvertToSoftImage(spriteImages[n], picture, static_cast<uint32_t>(key), nullptr)) {
    return false;
  }
  // Texture and image sizes are the same; nothing is padded.
  SpriteRecord& record = sprites[n];
  record.textureWidth = record.imageWidth = static_cast<int16_t>(picture.width);
  record.textureHeight = record.imageHeight = static_cast<int16_t>(picture.height);
  return true;
}

// The slot is marked free before its pixels are released.
void SoftRenderer::FreeSprite(int32_t n) {
  if (!IsSpriteNumber(n)) return;
  MarkSpriteFree(n);
  FreeSoftImage(spriteImages[n]);
  // The front end must not keep reading freed pixels.
  if (boundSprite == n) BindSpriteTexture(-1, -1, false, nullptr);
}

// dx and dy map image coordinates onto the drawing area. A negative x or y skips the columns or
// rows that fall before the area's edge. The end is cut at the image size and at the area's right
// and bottom. For example, x = -3, x0 = 0 and a 10-wide image give firstX 3, n 7 and destX viewX.
void SoftRenderer::DrawSoftImage(const SoftImage& image, int32_t x, int32_t y, int32_t x0,
                                 int32_t y0, int32_t x1, int32_t y1) {
  ScreenDevice& d = screen;
  if (!image.pixels || !d.backBuffer || x0 < 0 || y0 < 0) return;
  int64_t endX = std::min(x1, image.width);
  int64_t endY = std::min(y1, image.height);
  const int64_t dx = int64_t{x} - x0;
  const int64_t dy = int64_t{y} - y0;
  const int64_t firstX = x < 0 ? int64_t{x0} - x : x0;
  const int64_t firstY = y < 0 ? int64_t{y0} - y : y0;
  if (endX + dx > d.viewWidth) endX = d.viewWidth - dx;
  if (endY + dy > d.viewHeight) endY = d.viewHeight - dy;
  const int64_t n = endX - firstX;
  const int64_t m = endY - firstY;
  if (n <= 0 || m <= 0) return;
  const int32_t destX = static_cast<int32_t>(d.viewX + firstX + dx);
  const int32_t destY = static_cast<int32_t>(d.viewY + firstY + dy);
  const int32_t sx = static_cast<int32_t>(firstX);
  const int32_t sy = static_cast<int32_t>(firstY);
  if (d.blendLevel == 0) {
    // The blitter reads the pixels by physical address with a byte stride: two bytes per RGB565
    // pixel.
    const uint32_t source = GetUpperPhysAddr(image.pixels);
    const int32_t stride = image.width * 2;
    if (image.hasKeyPixels != 0) {
      BlitterCopyKeyed(d, source, sx, sy, stride, destX, destY, static_cast<int32_t>(n),
                       static_cast<int32_t>(m), image.keyColor);
    } else {
      BlitterCopy(d, source, sx, sy, stride, destX, destY, static_cast<int32_t>(n),
                  static_cast<int32_t>(m));
    }
    return;
  }
  // Under blending, every pixel goes through the device's pixel writer. The key test runs only on
  // rows whose row flag marks key pixels.
  for (int64_t r = 0; r < m; ++r) {
    const uint16_t* src = image.Row(static_cast<int32_t>(firstY + r)) + firstX;
    uint16_t* dst = d.backBuffer + (int64_t{destY} + r) * d.width + destX;
    const bool keyed = image.hasKeyPixels != 0 && image.rowFlags[firstY + r] != 0;
    for (int64_t c = 0; c < n; ++c) {
      if (keyed && src[c] == image.keyColor) continue;
      d.pixelWriter(dst + c, src[c]);
    }
  }
}

// The corners are sorted first, so swapped corners still draw the image upright. Unblended pixels
// are stored directly rather than through the blitter, and the key colour is tested on every
// pixel.
void SoftRenderer::DrawSoftImageStretched(const SoftImage& image, int32_t x0, int32_t y0,
                                          int32_t x1, int32_t y1) {
  ScreenDevice& d = screen;
  if (!image.pixels || !d.backBuffer) return;
  const int64_t left = std::min(x0, x1);
  const int64_t right = std::max(x0, x1);
  const int64_t top = std::min(y0, y1);
  const int64_t bottom = std::max(y0, y1);
  const int64_t w = right - left;
  const int64_t h = bottom - top;
  if (h == 0) return;
  const int64_t skipLeft = left < 0 ? -left : 0;
  const int64_t endX = right > d.viewWidth ? d.viewWidth - left : w;
  const int64_t skipTop = top < 0 ? -top : 0;
  // The right and bottom clips are counted from the rectangle's own left and top, like skipLeft
  // and skipTop.
  const int64_t endY = bottom > d.viewHeight ? d.viewHeight - top : h;
  if (endX - skipLeft <= 0 || endY - skipTop <= 0) return;
  const bool keyed = image.hasKeyPixels != 0;
  const bool blended = d.blendLevel != 0;
  // The clipped part is skipped without moving the pixels the rest take.
  NearestSource sourceRow(image.height, h, skipTop);
  const NearestSource firstColumn(image.width, w, skipLeft);
  // The row stepper advances once per destination row. Each row's column stepper is copied from
  // firstColumn, so it restarts at the first visible column.
  for (int64_t r = skipTop; r < endY; ++r, sourceRow.Next()) {
    const uint16_t* src = image.Row(static_cast<int32_t>(sourceRow.Index()));
    uint16_t* dst = d.backBuffer + (d.viewY + top + r) * d.width + d.viewX + left;
    NearestSource sourceColumn = firstColumn;
    for (int64_t c = skipLeft; c < endX; ++c, sourceColumn.Next()) {
      const uint16_t p = src[sourceColumn.Index()];
      if (keyed && p == image.keyColor) continue;
      if (blended) {
        d.pixelWriter(dst + c, p);
      } else {
        dst[c] = p;
      }
    }
  }
}

// Draws the whole image, unstretched.
void SoftRenderer::DrawSprite(int32_t n, float x, float y) {
  if (!IsSpriteNumber(n)) return;
  const SoftImage& image = spriteImages[n];
  DrawSoftImage(image, ToInt32(x), ToInt32(y), 0, 0, image.width, image.height);
}

void SoftRenderer::DrawSpriteStretched(int32_t n, float x, float y, float w, float h) {
  if (!IsSpriteNumber(n)) return;
  // The far corner is (x + w, y + h). A negative w or h only moves that corner, because the
  // stretch sorts the corners.
  DrawSoftImageStretched(spriteImages[n], ToInt32(x), ToInt32(y), ToInt32(x + w), ToInt32(y + h));
}

void SoftRenderer::DrawAnimFrame(int32_t n, int32_t k, float x, float y) {
  if (!IsSpriteNumber(n)) return;
  const SoftImage& image = spriteImages[n];
  const SpriteRecord& record = sprites[n];
  StripFrame frame;
  // Looks up frame k's top-left from the record's frame size. When the lookup fails, nothing is
  // drawn.
  if (!FindStripFrame(image.width, image.height, record.frameWidth, record.frameHeight, k, frame))
    return;
  DrawSoftImage(image, ToInt32(x), ToInt32(y), frame.x, frame.y, frame.x + record.frameWidth,
                frame.y + record.frameHeight);
}

// Returns 1 on success and 0 on failure. The slot is freed first either way.
int32_t SoftRenderer::GrabScreenToSprite(int32_t n, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (!IsSpriteNumber(n)) return 0;
  FreeSprite(n);
  SoftImage& image = spriteImages[n];
  const int64_t x1 = int64_t{x} + w;
  const int64_t y1 = int64_t{y} + h;
  // The far corner is summed in 64 bits, and the grab is refused when it falls outside int32_t.
  if (x1 < INT32_MIN || x1 > INT32_MAX || y1 < INT32_MIN || y1 > INT32_MAX) return 0;
  if (!GrabScreenRectToSoftImage(image, screen, x, y, static_cast<int32_t>(x1),
                                 static_cast<int32_t>(y1),
                                 static_cast<uint32_t>(spriteKeyColor))) {
    return 0;
  }
  SpriteRecord& record = sprites[n];
  record.textureWidth = record.imageWidth = static_cast<int16_t>(image.width);
  record.textureHeight = record.imageHeight = static_cast<int16_t>(image.height);
  return 1;
}

// Reads in drawing-area coordinates but checks bounds against the whole screen, returning 0
// outside it or without a back buffer.
uint16_t SoftRenderer::ReadBufferPixel(int32_t x, int32_t y) const {
  const ScreenDevice& d = screen;
  const int64_t X = int64_t{x} + d.viewX;
  const int64_t Y = int64_t{y} + d.viewY;
  if (!d.backBuffer || X < 0 || X >= d.width || Y < 0 || Y >= d.height) return 0;
  return d.backBuffer[Y * d.width + X];
}

uint32_t SoftRenderer::ReadPixel(int32_t x, int32_t y) {
  const ScreenDevice& d = screen;
  const int64_t X = int64_t{x} + d.viewX;
  const int64_t Y = int64_t{y} + d.viewY;
  if (!d.backBuffer || X < 0 || X >= d.width || Y < 0 || Y >= d.height) return 0;
  return ColorFromRgb565(d.backBuffer[Y * d.width + X]);
}

// No alpha cache is kept: it always reports 0 by 0 and null.
const uint8_t* SoftRenderer::CacheSpriteAlpha(int32_t, int32_t* w, int32_t* h) {
  *w = 0;
  *h = 0;
  return nullptr;
}

// The mask views the sprite's own RGB565 pixels. It reports false when the sprite has none.
bool SoftRenderer::CollisionMaskOf(int32_t n, AlphaMaskView* mask) {
  *mask = SoftImageMask(spriteImages[n]);
  return mask->rgb565 != nullptr;
}
