/*
 * Builds expected RGB565 pictures and checks drawn ones against polygon geometry. The drawing
 * helpers write into a row-major Picture of kDumpWidth x kDumpHeight entries through Plot, which
 * drops any pixel off the picture. Keyed images are read from a file, cut into parts and rotated
 * into a larger square whose uncovered area takes the key colour; they are then stretched by
 * nearest sampling, leaving key pixels undrawn. The polygon checks walk a padded box around each
 * fan, measure each pixel's sample against the border (and, for textures, against its triangle's
 * affine texel map) and tally the results in PolygonFaults.
 */
#include "tests/fidelity/reference_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "desktop/image/read_image_file.h"

namespace {

void Plot(Picture& p, int32_t x, int32_t y, uint16_t c) {
  // Per-pixel clipping lets callers pass any coordinates, including negative ones.
  if (x < 0 || y < 0 || x >= kDumpWidth || y >= kDumpHeight) return;
  p[static_cast<size_t>(y) * kDumpWidth + x] = c;
}

// Returns -1, 0 or 1, so a zero-length axis never steps.
int32_t Sign(int32_t v) { return (v > 0) - (v < 0); }

// The program's sine, 16.16, in single precision throughout.
int32_t FixedSine(float a) {
  while (a > 360.0f) a -= 360.0f;
  while (a < 0.0f) a += 360.0f;
  // Angles past 180 fold to negative values, so the result goes negative: 270 becomes -90.
  if (a > 180.0f) a = 180.0f - a;
  const float r = a / 57.296f;
  float y = 1.2732446f * r - 0.40528795f * r * std::fabs(r);
  y = y + 0.225f * (y * std::fabs(y) - y);
  // Scaled to 16.16 and truncated toward zero.
  return static_cast<int32_t>(y * 65536.0f);
}

}  // namespace

Picture FilledPicture(uint16_t colour) {
  return Picture(size_t{kDumpWidth} * kDumpHeight, colour);
}

uint16_t Rgb565Of(uint32_t bgr) {
  return ToRgb565(static_cast<uint8_t>(bgr), static_cast<uint8_t>(bgr >> 8),
                  static_cast<uint8_t>(bgr >> 16));
}

void DrawBresenhamLine(Picture& p, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t c) {
  // Trace (0,0) to (4,2): dx 4, dy 2, so the line is not steep, with major 4, minor 2 and e
  // starting at 0. The loop plots (0,0), (1,0), (2,1), (3,1) and (4,2); y steps whenever e has
  // risen to 4.
  const int32_t dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  const int32_t sx = Sign(x2 - x1), sy = Sign(y2 - y1);
  int32_t x = x1, y = y1;
  // Walk the major axis; the minor one steps when the error is positive.
  const bool steep = dx <= dy;
  const int32_t major = steep ? dy : dx, minor = steep ? dx : dy;
  int32_t e = 2 * minor - major;
  // The loop runs major + 1 times, so both end points are plotted.
  for (int32_t i = 0; i <= major; ++i) {
    Plot(p, x, y, c);
    if (e > 0) {
      (steep ? x : y) += steep ? sx : sy;
      e += 2 * minor - 2 * major;
    } else {
      e += 2 * minor;
    }
    (steep ? y : x) += steep ? sy : sx;
  }
}

void FillRectangle(Picture& p, int32_t x, int32_t y, int32_t w, int32_t h, uint16_t c) {
  // With x 10 and w -3, x becomes 8 and w 3, covering columns 8 to 10.
  if (w < 0) x += w + 1, w = -w;
  if (h < 0) y += h + 1, h = -h;
  for (int32_t j = y; j < y + h; ++j)
    for (int32_t i = x; i < x + w; ++i) Plot(p, i, j, c);
}

uint16_t MixRgb565(uint16_t source, uint16_t destination, uint32_t a) {
  uint32_t out = 0;
  for (uint32_t f : {0xF800u, 0x07E0u, 0x001Fu}) {
    // Each field is masked in place, weighted and shifted back down; the final mask drops bits
    // that spill below the field. For red 0xF800 over 0 at a 128, the product 0x7C00 truncates to
    // 0x7800.
    out |= ((((source & f) * a) >> 8) + (((destination & f) * (256 - a)) >> 8)) & f;
  }
  return static_cast<uint16_t>(out);
}

uint16_t AddRgb565(uint16_t source, uint16_t destination, uint32_t a) {
  uint32_t out = 0;
  for (uint32_t f : {0xF800u, 0x07E0u, 0x001Fu}) {
    const uint32_t t = (destination & f) + (((source & f) * a) >> 8);
    // A sum above the mask means the field overflowed, so it clamps to the full field.
    out |= t <= f ? t & f : f;
  }
  return static_cast<uint16_t>(out);
}

KeyedImage ReadKeyedImage(const char* path, int32_t keyBgr) {
  KeyedImage image;
  RgbaImage picture;
  // A failed read returns an empty image of width and height 0.
  if (!ReadImageFile(picture, path, keyBgr) || !picture.pixels) return image;
  image.width = picture.width;
  image.height = picture.height;
  image.key = Rgb565Of(static_cast<uint32_t>(keyBgr));
  for (int32_t y = 0; y < picture.height; ++y) {
    for (int32_t x = 0; x < picture.width; ++x) {
      const uint8_t* px = picture.PixelAt(x, y);
      // A pixel with alpha 0 becomes the key, whatever colour it held.
      const uint16_t c = px[3] == 0 ? image.key : ToRgb565(px[0], px[1], px[2]);
      // An opaque pixel that happens to match the key's RGB565 value also sets hasKey.
      image.hasKey = image.hasKey || c == image.key;
      image.pixels.push_back(c);
    }
  }
  return image;
}

KeyedImage PartOf(const KeyedImage& image, int32_t x, int32_t y, int32_t w, int32_t h) {
  KeyedImage part;
  part.width = w;
  part.height = h;
  part.key = image.key;
  for (int32_t j = 0; j < h; ++j) {
    for (int32_t i = 0; i < w; ++i) {
      // The region is read through At without clipping, so it must lie within the image.
      const uint16_t c = image.At(x + i, y + j);
      part.hasKey = part.hasKey || c == part.key;
      part.pixels.push_back(c);
    }
  }
  return part;
}

KeyedImage RotatedImage(const KeyedImage& source, float degrees) {
  KeyedImage out;
  // Integer scaling: a 100 x 50 source gives a 142-pixel square.
  const int32_t s = 142 * std::max(source.width, source.height) / 100;
  out.width = out.height = s;
  out.key = source.key;
  out.pixels.resize(static_cast<size_t>(s) * s);
  // Cosine is taken as the sine 90 degrees on.
  const int32_t sine = FixedSine(degrees), cosine = FixedSine(degrees + 90.0f);
  const int32_t half = s >> 1;
  for (int32_t i = 0; i < s; ++i) {
    for (int32_t j = 0; j < s; ++j) {
      // Each output pixel is mapped back into the source about both centres, with each 16.16
      // product shifted down on its own before summing.
      const int32_t dx = j - half, dy = i - half;
      const int32_t sx = ((dx * cosine) >> 16) - ((dy * sine) >> 16) + source.width / 2;
      const int32_t sy = ((dx * sine) >> 16) + ((dy * cosine) >> 16) + source.height / 2;
      const bool inside = sx >= 0 && sy >= 0 && sx < source.width && sy < source.height;
      // Samples that fall off the source take the key, so corners of the square stay transparent.
      const uint16_t c = inside ? source.At(sx, sy) : source.key;
      out.hasKey = out.hasKey || c == out.key;
      out.pixels[static_cast<size_t>(i) * s + j] = c;
    }
  }
  return out;
}

void DrawStretched(Picture& p, const KeyedImage& image, int32_t x0, int32_t y0, int32_t x1,
                   int32_t y1) {
  const int32_t left = std::min(x0, x1), top = std::min(y0, y1);
  // The end points may come in either order; the far edges are exclusive.
  const int32_t w = std::max(x0, x1) - left, h = std::max(y0, y1) - top;
  if (w == 0 || h == 0 || image.pixels.empty()) return;
  // The picture's pixel nearest each pixel's centre.
  for (int32_t r = 0; r < h; ++r) {
    for (int32_t c = 0; c < w; ++c) {
      const uint16_t px =
          image.At((2 * c + 1) * image.width / (2 * w), (2 * r + 1) * image.height / (2 * h));
      // Key-coloured pixels are drawn when the image holds no key.
      if (!(image.hasKey && px == image.key)) Plot(p, left + c, top + r, px);
    }
  }
}

void DrawRotoZoomedSprite(Picture& p, const KeyedImage& sprite, float x, float y, float degrees,
                          float zoom) {
  const KeyedImage copy = RotatedImage(sprite, degrees);
  const float zw = std::fabs(zoom * static_cast<float>(copy.width));
  const float zh = std::fabs(zoom * static_cast<float>(copy.height));
  // The square is centred on the sprite's own centre. For a 10 x 10 sprite, the copy is 14 wide;
  // at zoom 2, zw is 28 and x0 is x - 9, so the middle lands on x + 5.
  const int32_t x0 = static_cast<int32_t>(x + (zw - static_cast<float>(sprite.width)) * -0.5f);
  const int32_t y0 = static_cast<int32_t>(y + (zh - static_cast<float>(sprite.height)) * -0.5f);
  DrawStretched(p, copy, x0, y0, x0 + static_cast<int32_t>(zw), y0 + static_cast<int32_t>(zh));
}

namespace {

// Signed distance of (x, y) from the polygon's border, positive inside.
double InsideBy(const std::vector<TexturedVertex>& fan, double x, double y) {
  double area = 0;
  for (size_t i = 0; i < fan.size(); ++i) {
    const TexturedVertex& a = fan[i];
    const TexturedVertex& b = fan[(i + 1) % fan.size()];
    // The sign of twice the shoelace area gives the winding, so distances come out positive inside
    // either way round.
    area += a.x * b.y - b.x * a.y;
  }
  double nearest = 1e9;
  for (size_t i = 0; i < fan.size(); ++i) {
    const TexturedVertex& a = fan[i];
    const TexturedVertex& b = fan[(i + 1) % fan.size()];
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double cross = ex * (y - a.y) - ey * (x - a.x);
    // The distance to each edge's line is taken, and the smallest over all edges is the border
    // distance for a convex polygon.
    nearest = std::min(nearest, (area > 0 ? cross : -cross) / std::hypot(ex, ey));
  }
  return nearest;
}

// The texel position at (x, y) by the affine map of the fan's triangle
// holding it.
bool TexelAt(const std::vector<TexturedVertex>& fan, double x, double y, double& u, double& v) {
  for (size_t i = 2; i < fan.size(); ++i) {
    const TexturedVertex& a = fan[0];
    const TexturedVertex& b = fan[i - 1];
    const TexturedVertex& c = fan[i];
    const double d = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    // Degenerate triangles are skipped.
    if (d == 0) continue;
    const double wb = ((x - a.x) * (c.y - a.y) - (c.x - a.x) * (y - a.y)) / d;
    const double wc = ((b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y)) / d;
    // A tolerance of 1e-9 accepts samples on shared edges, which go to the first triangle found.
    if (wb < -1e-9 || wc < -1e-9 || wb + wc > 1 + 1e-9) continue;
    // The texel coordinates are blended by the barycentric weights of b and c.
    u = a.tx + wb * (b.tx - a.tx) + wc * (c.tx - a.tx);
    v = a.ty + wb * (b.ty - a.ty) + wc * (c.ty - a.ty);
    return true;
  }
  return false;
}

// Visits each pixel of the polygon's box and three pixels around it with
// its sample's signed distance from the border.
template <typename Visit>
void ForPolygonBox(const std::vector<TexturedVertex>& fan, Sampling sampling, Visit visit) {
  double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
  for (const TexturedVertex& v : fan) {
    left = std::min(left, v.x), right = std::max(right, v.x);
    top = std::min(top, v.y), bottom = std::max(bottom, v.y);
  }
  // Truncation plus three pixels either side; the right and bottom bounds are exclusive and
  // clamped to the picture.
  const int32_t x0 = std::max(0, static_cast<int32_t>(left) - 3);
  const int32_t y0 = std::max(0, static_cast<int32_t>(top) - 3);
  const int32_t x1 = std::min(kDumpWidth, static_cast<int32_t>(right) + 4);
  const int32_t y1 = std::min(kDumpHeight, static_cast<int32_t>(bottom) + 4);
  for (int32_t y = y0; y < y1; ++y) {
    for (int32_t x = x0; x < x1; ++x) {
      const double sx = x + sampling.offset, sy = y + sampling.offset;
      visit(x, y, sx, sy, InsideBy(fan, sx, sy));
    }
  }
}

uint16_t PixelOf(const Picture& p, int32_t x, int32_t y) {
  // No bounds check: callers pass only coordinates already clamped by ForPolygonBox.
  return p[static_cast<size_t>(y) * kDumpWidth + x];
}

}  // namespace

PolygonFaults CheckSolidPolygon(const Picture& p, const std::vector<TexturedVertex>& fan,
                                Sampling sampling, uint16_t colour, const Picture& beneath) {
  PolygonFaults faults;
  ForPolygonBox(fan, sampling, [&](int32_t x, int32_t y, double, double, double inside) {
    const uint16_t here = PixelOf(p, x, y);
    const uint16_t backdrop = PixelOf(beneath, x, y);
    // This test is made anywhere in the box, the band included.
    faults.wrong += here != backdrop && here != colour;
    if (inside > sampling.band) faults.missing += here != colour;
    if (inside < -sampling.band) faults.outside += here != backdrop;
    // Covered counts the colour wherever it appears, including in the band and outside.
    faults.covered += here == colour;
  });
  return faults;
}

PolygonFaults CheckPolygonCoverage(const Picture& p, const std::vector<TexturedVertex>& fan,
                                   Sampling sampling, const Picture& beneath) {
  PolygonFaults faults;
  ForPolygonBox(fan, sampling, [&](int32_t x, int32_t y, double, double, double inside) {
    const uint16_t here = PixelOf(p, x, y);
    const uint16_t backdrop = PixelOf(beneath, x, y);
    // An inside pixel counts as missing only if it still matches beneath, which assumes no polygon
    // colour is found there.
    if (inside > sampling.band) faults.missing += here == backdrop;
    if (inside < -sampling.band) faults.outside += here != backdrop;
    faults.covered += here != backdrop;
  });
  return faults;
}

PolygonFaults CheckTexturedPolygon(const Picture& p, const std::vector<TexturedVertex>& fan,
                                   const KeyedImage& texture, Sampling sampling,
                                   int32_t texelSlack, const Picture& beneath) {
  PolygonFaults faults;
  std::set<uint16_t> colours(texture.pixels.begin(), texture.pixels.end());
  // Non-key texel colours are what a border pixel may show.
  colours.erase(texture.key);
  auto shown = [&](double u, double v, uint16_t backdrop) {
    // Coordinates clamp to the texture's edges, so neighbourhoods near a border repeat the edge
    // texels.
    const int32_t tx = std::clamp(static_cast<int32_t>(std::floor(u)), 0, texture.width - 1);
    const int32_t ty = std::clamp(static_cast<int32_t>(std::floor(v)), 0, texture.height - 1);
    const uint16_t c = texture.At(tx, ty);
    return c == texture.key ? backdrop : c;
  };
  ForPolygonBox(fan, sampling, [&](int32_t x, int32_t y, double sx, double sy, double inside) {
    const uint16_t here = PixelOf(p, x, y);
    const uint16_t backdrop = PixelOf(beneath, x, y);
    double u = 0, v = 0;
    if (inside < -sampling.band) {
      faults.outside += here != backdrop;
    } else if (inside > sampling.band && TexelAt(fan, sx, sy, u, v)) {
      ++faults.covered;
      bool found = false;
      // With a slack of 1, the 3 x 3 texels around the mapped one are tried.
      for (int32_t dv = -texelSlack; dv <= texelSlack; ++dv) {
        for (int32_t du = -texelSlack; du <= texelSlack; ++du) {
          found = found || here == shown(std::floor(u) + du, std::floor(v) + dv, backdrop);
        }
      }
      faults.wrong += !found;
    } else {
      // This branch covers band pixels and inside samples that no triangle claims; either one is
      // accepted if it shows the backdrop or any texture colour.
      faults.wrong += here != backdrop && colours.count(here) == 0;
    }
  });
  return faults;
}
