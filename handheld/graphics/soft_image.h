#pragma once
// SoftImage: a picture the handheld renderer keeps (sprites, backgrounds,
// glyphs, grabs): RGB565 pixels in upper memory, where the blitter reads
// them by physical address, one key colour for transparent pixels, and a
// flag per row telling whether the row holds any, so the per-pixel draw
// skips the key test on rows without.

#include <cstdint>

#include "desktop/image/image_size_limit.h"
#include "desktop/image/rgba_image.h"

struct ScreenDevice;

inline constexpr uint16_t kDefaultSoftKey = 0xF810;  // 0x8000FF as RGB565
inline constexpr uint16_t kNoKeyPixelsKey = 0xFFFF;

// A pixel rectangle, both ends included.
struct ImageRect {
  int32_t left = 0;
  int32_t right = 0;
  int32_t top = 0;
  int32_t bottom = 0;
};

struct SoftImage {
  int32_t width = 0;
  int32_t height = 0;
  uint16_t keyColor = kDefaultSoftKey;
  uint8_t hasKeyPixels = 0;
  uint16_t* pixels = nullptr;  // rows top first, no padding
  uint8_t* rowFlags = nullptr;

  SoftImage() = default;
  SoftImage(const SoftImage&) = delete;
  SoftImage& operator=(const SoftImage&) = delete;
  ~SoftImage();

  bool HasPixels() const { return pixels != nullptr; }
  const uint16_t* Row(int32_t y) const { return pixels + int64_t{y} * width; }
};

// The blocks upper memory gives a w x h image, in the order they are asked
// for: its pixels, then its row flags. False when it has no pixels or they
// pass 4 GB.
struct SoftImageBlocks {
  uint32_t sizes[2];
};
bool SoftImageBlocksOf(int64_t w, int64_t h, SoftImageBlocks& blocks);

// Whether upper memory has room now for a picture of width x height
// converted whole into `replaced`, whose blocks the conversion gives back
// first. The image readers ask it from a file's header.
class SoftImageRoom final : public ImageRoom {
 public:
  explicit SoftImageRoom(const SoftImage& replaced) : replaced_(replaced) {}
  bool Fits(int64_t width, int64_t height) const override;

 private:
  const SoftImage& replaced_;
};

// Empty with key 0xF810.
void InitSoftImage(SoftImage& image);
// Returns both buffers; the key colour stays.
void FreeSoftImage(SoftImage& image);

// The whole picture, or the rectangle (its right and bottom clamped to the
// picture, written back); alpha 0 becomes the key colour, any other alpha
// opaque. No transparent pixel: key 0xFFFF. "Out of memory", empty, when
// upper memory runs out (false).
bool ConvertToSoftImage(SoftImage& image, const RgbaImage& picture, uint32_t key,
                        ImageRect* rect);
// The back-buffer rectangle from (x0, y0), |x1 - x0| x |y1 - y0|, in
// drawing-area coordinates; what lies outside the area is transparent, also
// when all of it does. False, empty, when a side is above 32767 or the
// memory cannot be had.
bool GrabScreenRectToSoftImage(SoftImage& image, const ScreenDevice& device, int32_t x0,
                               int32_t y0, int32_t x1, int32_t y1, uint32_t key);
// The whole back buffer; the key colour is kept, no pixel compared with it.
bool GrabScreenToSoftImage(SoftImage& image, const ScreenDevice& device);
// A rotated copy in a square of 142% of the longer side (rotation's own file).
void RotateSoftImage(const SoftImage& source, float angle, SoftImage& target);
// Reads a BMP, else PNG, file with the key into the image (the rectangle
// as the conversion takes it); false, empty, when neither reader can.
bool LoadSoftImageFile(SoftImage& image, const char* path, uint32_t key, ImageRect* rect);
bool CopySoftImage(SoftImage& image, const SoftImage& other);
// Rows and columns exchanged in place; the row flags rebuilt for the new rows.
bool TransposeSoftImage(SoftImage& image);
// A 14 x 14 blue square with a white cross, no transparent pixel.
bool BuildMarkerImage(SoftImage& image);
