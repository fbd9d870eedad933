#pragma once
// Where sprite and frame draws put their textured quads: corners in
// drawing order with the texture coordinates of the sprite texture layout
// (t = 0 at the image's bottom). Pure arithmetic, shared by the GL draws
// and checked without a GL.

#include <cstdint>

#include "desktop/image/drawn_area.h"
#include "desktop/renderer/zeza_ro_zaderozi.h"

// One corner: screen position and texture coordinate.
struct QuadCorner {
  float x, y, s, t;
};

// Four corners in drawing order; counter-clockwise on the screen is the
// front face of 2D drawing.
struct TexturedQuad {
  QuadCorner corners[4];
};

// Texture coordinates of frame k of a strip: left, right, bottom, top.
struct FrameCoords {
  int32_t x = 0;  // the frame's top-left pixel in the image
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  float left = 0, right = 0, bottom = 0, top = 0;
};

// False when the sprite has no frame size, or k is not a frame of its strip.
bool FindFrameCoords(const SpriteRecord& sprite, int32_t k, FrameCoords& frame);

// The image into the rectangle x, y, w, h, each rounded up; a negative size
// mirrors. mirrored: the corners then run clockwise on the screen.
TexturedQuad StretchedSpriteQuad(const SpriteRecord& sprite, float x, float y, float w, float h,
                                 bool* mirrored);

// The part r of the image, one texel a pixel, its top-left pixel at
// (x, y) on the screen (whole numbers).
TexturedQuad ImageRectQuad(const SpriteRecord& sprite, const ImageRect& r, float x, float y);

// The image scaled by zoom about the origin, its texture inset by half a
// texel; the caller turns and places it about the sprite's centre.
TexturedQuad RotoZoomSpriteQuad(const SpriteRecord& sprite, float zoom);

// A frame's draw: one quad, or, smoothed, the frame cut into nine where
// its texture coordinates come within half a texel of its edges. Linear
// samples in the outer cuts would reach across the edge into another
// frame; there the coordinates are held at the edge texels' centres, as a
// sampler clamping to the frame's rectangle would hold them, and every
// other sample lies where one quad would put it.
struct FrameQuads {
  static constexpr int32_t kMost = 9;
  TexturedQuad quads[kMost];
  int32_t count = 0;
};

// Frame k into the rectangle x, y, w, h, each rounded up, the far edges
// pushed out by 0.1 pixel; a negative size mirrors (mirrored as above).
// smoothed (linear filtering): the frame maps onto the rectangle itself, so
// at its own size every pixel samples one texel's centre, and the extra
// tenth shows the edge texels.
bool StretchedAnimFrameQuads(const SpriteRecord& sprite, int32_t k, float x, float y, float w,
                             float h, bool smoothed, FrameQuads& quads, bool* mirrored);

// Frame k turned by angle degrees (counter-clockwise on the screen) and
// scaled by zoom about its centre, the frame's top-left at (x, y) before
// turning; each corner rounded up. Sampled nearest, its texture
// coordinates lie a sliver inside the frame's edges, so no sample falls in
// another frame.
bool RotoZoomAnimFrameQuads(const SpriteRecord& sprite, int32_t k, float x, float y, float angle,
                            float zoom, bool smoothed, FrameQuads& quads);
