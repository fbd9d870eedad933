#pragma once
// Expected pictures for the fidelity comparison, drawn here from the
// handheld's drawing rules on plain RGB565 arrays (320 x 240, rows from the
// top), never through the engine: Bresenham lines, rectangles, the blend
// writer's mix, the software rotation of a sprite and its nearest stretch.

#include <cstdint>
#include <vector>

#include "tests/fidelity/dump_files.h"

using Picture = std::vector<uint16_t>;

Picture FilledPicture(uint16_t colour);
// A command's 0x00BBGGRR colour as RGB565.
uint16_t Rgb565Of(uint32_t bgr);
// Both end points drawn, a tie keeps the minor axis, clipped per pixel.
void DrawBresenhamLine(Picture& p, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t c);
// A negative size flips the rectangle over its corner, keeping column x
// (row y); clipped to the picture.
void FillRectangle(Picture& p, int32_t x, int32_t y, int32_t w, int32_t h, uint16_t c);
// The source over the destination at weight a / 256, each term truncated.
uint16_t MixRgb565(uint16_t source, uint16_t destination, uint32_t a);
// The source at weight a / 256 added to the destination, each field saturated.
uint16_t AddRgb565(uint16_t source, uint16_t destination, uint32_t a);

// An RGB565 image with its key colour, as the handheld holds a sprite.
struct KeyedImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint16_t> pixels;
  uint16_t key = 0xFFFF;
  bool hasKey = false;
  uint16_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
// The picture file with transparent pixels made the key's RGB565 form.
KeyedImage ReadKeyedImage(const char* path, int32_t keyBgr);
// The w x h part of the image from (x, y): a frame of a strip.
KeyedImage PartOf(const KeyedImage& image, int32_t x, int32_t y, int32_t w, int32_t h);
// The rotated copy: a square of 1.42 times the longer side, sampled
// nearest through the program's 16.16 sine approximation.
KeyedImage RotatedImage(const KeyedImage& source, float degrees);
// Nearest stretch into [x0, x1) x [y0, y1): each pixel the picture's pixel
// nearest its centre, key pixels left out.
void DrawStretched(Picture& p, const KeyedImage& image, int32_t x0, int32_t y0, int32_t x1,
                   int32_t y1);
// A sprite rotated by `degrees` and zoomed about its unrotated centre at
// (x, y), zoom other than 1.
void DrawRotoZoomedSprite(Picture& p, const KeyedImage& sprite, float x, float y, float degrees,
                          float zoom);

// A convex polygon drawn as a triangle fan: screen position and texel
// position (from the image's top-left) of each vertex.
struct TexturedVertex {
  double x, y, tx, ty;
};
// Where each pixel of a polygon is sampled (its corner: 0, its centre: 0.5),
// and how far from the ideal border its coverage may stray.
struct Sampling {
  double offset;
  double band;
};
// How a picture holds a polygon drawn over `beneath`, in the polygon's box
// and three pixels around it: pixels sampled more than `band` inside must
// be drawn, more than `band` outside must be what lies beneath.
struct PolygonFaults {
  int32_t missing = 0;    // not drawn inside
  int32_t outside = 0;    // drawn outside
  int32_t wrong = 0;      // a colour the polygon cannot have there
  int32_t covered = 0;    // pixels found inside
};
// A polygon of one colour.
PolygonFaults CheckSolidPolygon(const Picture& p, const std::vector<TexturedVertex>& fan,
                                Sampling sampling, uint16_t colour, const Picture& beneath);
// A polygon of colours none of which lies beneath (a gradient on grey).
PolygonFaults CheckPolygonCoverage(const Picture& p, const std::vector<TexturedVertex>& fan,
                                   Sampling sampling, const Picture& beneath);
// A textured polygon: inside, each pixel is a texel within `texelSlack`
// texels of where the affine mapping of its fan triangle puts the sample
// (the key's texels leaving what lies beneath); near the border, what
// lies beneath or one of the image's colours.
PolygonFaults CheckTexturedPolygon(const Picture& p, const std::vector<TexturedVertex>& fan,
                                   const KeyedImage& texture, Sampling sampling,
                                   int32_t texelSlack, const Picture& beneath);
