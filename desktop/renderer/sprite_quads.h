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

// Frame k into the rectangle x, y, w, h, each rounded up, the far edges
// pushed out by 0.1 pixel; a negative size mirrors (mirrored as above).
// smoothed (linear filtering): its texture coordinates lie half a texel
// inside the frame's edges, so no sample mixes in another frame's texels.
bool StretchedAnimFrameQuad(const SpriteRecord& sprite, int32_t k, float x, float y, float w,
                            float h, bool smoothed, TexturedQuad& quad, bool* mirrored);

// Frame k turned by angle degrees (counter-clockwise on the screen) and
// scaled by zoom about its centre, the frame's top-left at (x, y) before
// turning; each corner rounded up. Its texture coordinates lie inside the
// frame's edges, half a texel when smoothed, else a sliver of one, so no
// sample falls in another frame.
bool RotoZoomAnimFrameQuad(const SpriteRecord& sprite, int32_t k, float x, float y, float angle,
                           float zoom, bool smoothed, TexturedQuad& quad);
