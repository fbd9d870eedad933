/*
 * Builds a power-of-two texture from a rectangle of an image. The rectangle is clamped and copied
 * upside down into the texture, with every texel outside it set to 0. Unless nearest filtering is
 * asked for, each transparent texel then takes the average colour of its opaque inner neighbours.
 * This uses three rolling rows of per-column sums, or a texel-by-texel pass when their block
 * cannot be allocated. The texture is finally turned into a normal map when that option is set.
 */
#include "desktop/image/sprite_texture.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "desktop/image/normal_map.h"

namespace {

// The rectangle of an upload, in 64 bits so no offset can overflow.
struct SourceRect {
  int64_t x, y, w, h;
};

// Fills every texel: the rectangle's pixels where they land, 0 elsewhere.
void CopyRectFlipped(const RgbaImage& image, const SourceRect& r, RgbaImage& texture) {
  // The copy ends at the smallest of three edges: the image's, the texture's and the rectangle's.
  // With an image 100 wide, r.x 90, r.w 20 and a texture 32 wide: min(100, 122, 110) = 100.
  const int64_t right = std::min<int64_t>(image.width, std::min(r.x + texture.width, r.x + r.w));
  const int64_t bottom =
      std::min<int64_t>(image.height, std::min(r.y + texture.height, r.y + r.h));
  // A negative r.x is clamped to 0, and before pads from the rectangle's left edge: r.x = -3 gives
  // left 0 and before 12 bytes.
  const int64_t left = std::max<int64_t>(r.x, 0);
  const int64_t top = std::max<int64_t>(r.y, 0);
  const size_t rowBytes = static_cast<size_t>(texture.width) * 4;
  const size_t before = left < right ? static_cast<size_t>(left - r.x) * 4 : rowBytes;
  const size_t bytes = left < right ? static_cast<size_t>(right - left) * 4 : 0;
  for (int32_t row = 0; row < texture.height; ++row) {
    uint8_t* out = texture.PixelAt(0, row);
    // The copy is flipped vertically: texture row k reads source row r.y + r.h - 1 - k. With r.y
    // 10 and r.h 5, row 0 reads 14 and row 4 reads 10. Later rows fall below top and are zeroed.
    const int64_t sy = r.y + r.h - 1 - row;
    if (bytes == 0 || sy < top || sy >= bottom) {
      std::memset(out, 0, rowBytes);
      continue;
    }
    std::memset(out, 0, before);
    std::memcpy(out + before, image.PixelAt(static_cast<int32_t>(left), static_cast<int32_t>(sy)),
                bytes);
    // The texture was sized uncleared, so every byte of every row is written here.
    std::memset(out + before + bytes, 0, rowBytes - before - bytes);
  }
}

// Only texels at least one in from each edge count, and only opaque ones; border rows and columns
// never lend colour.
bool CountsAsNeighbour(const RgbaImage& texture, int32_t x, int32_t y) {
  return x >= 1 && x <= texture.width - 2 && y >= 1 && y <= texture.height - 2 &&
         texture.PixelAt(x, y)[3] != 0;
}

void StoreAverage(uint8_t* texel, const int32_t sum[3], int32_t count) {
  // A texel with no counted neighbour becomes black; its alpha is left as it is.
  for (int c = 0; c < 3; ++c) texel[c] = static_cast<uint8_t>(count > 0 ? sum[c] / count : 0);
}

void BleedTexel(RgbaImage& texture, int32_t x, int32_t y) {
  int32_t sum[3] = {0, 0, 0};
  int32_t count = 0;
  for (int32_t dy = -1; dy <= 1; ++dy) {
    for (int32_t dx = -1; dx <= 1; ++dx) {
      if ((dx == 0 && dy == 0) || !CountsAsNeighbour(texture, x + dx, y + dy)) continue;
      const uint8_t* n = texture.PixelAt(x + dx, y + dy);
      for (int c = 0; c < 3; ++c) sum[c] += n[c];
      ++count;
    }
  }
  StoreAverage(texture.PixelAt(x, y), sum, count);
}

// The fallback path when the sum block cannot be had. It gives the same result, because only clear
// texels change and only opaque ones are read.
void BleedTexelByTexel(RgbaImage& texture) {
  for (int32_t y = 0; y < texture.height; ++y)
    for (int32_t x = 0; x < texture.width; ++x)
      if (texture.PixelAt(x, y)[3] == 0) BleedTexel(texture, x, y);
}

// Per column x of one row: red, green, blue and count of the texels of
// columns x - 1 .. x + 1 that count as neighbours; non-zero only over the
// columns first..last (none when first > last). Opaque texels never change,
// so sums taken before or after bleeding agree.
struct NeighbourRow {
  int32_t* sums;  // zero outside first..last
  int32_t first = 1;
  int32_t last = 0;
};

// Only the span used last time is cleared, so a row costs work only over its opaque stretch.
void SumNeighbourTriples(const RgbaImage& texture, int32_t y, NeighbourRow& row) {
  if (row.first <= row.last) {
    std::fill(row.sums + int64_t{row.first} * 4, row.sums + int64_t{row.last + 1} * 4, 0);
  }
  row.first = 1;
  row.last = 0;
  const int32_t w = texture.width;
  if (y < 1 || y > texture.height - 2) return;
  int32_t first = 1;
  while (first <= w - 2 && texture.PixelAt(first, y)[3] == 0) ++first;
  if (first > w - 2) return;
  int32_t last = w - 2;
  while (texture.PixelAt(last, y)[3] == 0) --last;
  // The span widens by one on each side, since an opaque texel at x adds to columns x - 1 .. x +
  // 1. Opaque texels at 3..5 give the span 2..6.
  row.first = first - 1;
  row.last = last + 1;
  const uint8_t* texel = texture.PixelAt(first, y);
  for (int32_t x = first; x <= last; ++x, texel += 4) {
    if (texel[3] == 0) continue;
    for (int32_t column = x - 1; column <= x + 1; ++column) {
      int32_t* out = row.sums + int64_t{column} * 4;
      out[0] += texel[0], out[1] += texel[1], out[2] += texel[2], out[3] += 1;
    }
  }
}

// Clear texels without any opaque neighbour become black.
void BlackenClearTexels(uint8_t* texel, int32_t count) {
  for (int32_t i = 0; i < count; ++i, texel += 4) {
    if (texel[3] == 0) texel[0] = texel[1] = texel[2] = 0;
  }
}

// rows holds the column sums of rows y - 1, y and y + 1. Clear texels inside the union of their
// spans get the average, and clear texels outside it become black.
void BleedRow(RgbaImage& texture, int32_t y, const NeighbourRow rows[3]) {
  int32_t first = texture.width;
  int32_t last = -1;
  for (int r = 0; r < 3; ++r) {
    if (rows[r].first > rows[r].last) continue;
    first = std::min(first, rows[r].first);
    last = std::max(last, rows[r].last);
  }
  if (first > last) {
    BlackenClearTexels(texture.PixelAt(0, y), texture.width);
    return;
  }
  BlackenClearTexels(texture.PixelAt(0, y), first);
  for (int32_t x = first; x <= last; ++x) {
    uint8_t* texel = texture.PixelAt(x, y);
    if (texel[3] != 0) continue;
    int32_t sum[3] = {0, 0, 0};
    int32_t count = 0;
    for (int r = 0; r < 3; ++r) {
      const int32_t* s = rows[r].sums + int64_t{x} * 4;
      sum[0] += s[0], sum[1] += s[1], sum[2] += s[2], count += s[3];
    }
    StoreAverage(texel, sum, count);
  }
  // last is at most width - 2 here, so this count is at least 1.
  BlackenClearTexels(texture.PixelAt(last + 1, y), texture.width - last - 1);
}

}  // namespace

// Gives the smallest power of two at or above size, starting from 2 and capped at 2^30: 1 gives 2,
// 100 gives 128, and 128 stays 128.
int32_t TextureSideFor(int32_t size) {
  int32_t side = 2;
  while (side < size && side < (1 << 30)) side *= 2;
  return side;
}

// The 3 x 3 sums come from three rolling rows of column sums, so each
// texel costs a few additions; the centre is transparent and adds nothing.
void BleedTransparentTexels(RgbaImage& texture) {
  const int32_t w = texture.width;
  if (w <= 0 || texture.height <= 0) return;
  // Three rows of four zeroed ints per column: red, green, blue and count.
  int32_t* block = new (std::nothrow) int32_t[int64_t{w} * 12]();
  if (!block) {
    BleedTexelByTexel(texture);
    return;
  }
  // rows[0] starts with an empty span and stands for row -1.
  NeighbourRow rows[3] = {{block}, {block + int64_t{w} * 4}, {block + int64_t{w} * 8}};
  SumNeighbourTriples(texture, 0, rows[1]);
  for (int32_t y = 0; y < texture.height; ++y) {
    SumNeighbourTriples(texture, y + 1, rows[2]);
    BleedRow(texture, y, rows);
    // After the rotation, rows[0] and rows[1] hold rows y and y + 1. The oldest row moves to
    // rows[2], where the next call clears and refills it.
    std::rotate(rows, rows + 1, rows + 3);
  }
  delete[] block;
}

bool BuildSpriteTexture(const RgbaImage& image, int32_t x, int32_t y, int32_t w, int32_t h,
                        const SpriteTextureOptions& options, RgbaImage& texture) {
  // A zero w or h reaches to the image's edge: an image 64 wide with x 16 and w 0 gives width 48.
  SourceRect rect{x, y, w != 0 ? w : int64_t{image.width} - x, h != 0 ? h : int64_t{image.height} - y};
  if (rect.w < 1 || rect.h < 1) {
    EmptyImage(texture);
    return false;
  }
  // A limit below 1 is taken as 1. The rectangle is clipped to the limit before rounding: a width
  // of 300 with a limit of 256 gives side 256.
  const int64_t limit = std::max(options.maxTextureSize, 1);
  rect.w = std::min(rect.w, limit);
  rect.h = std::min(rect.h, limit);
  const int32_t side[2] = {TextureSideFor(static_cast<int32_t>(rect.w)),
                           TextureSideFor(static_cast<int32_t>(rect.h))};
  if (!SizeImageUncleared(texture, side[0], side[1])) return false;
  CopyRectFlipped(image, rect, texture);
  if (!options.nearest) BleedTransparentTexels(texture);
  // When the normal map fails, the texture is emptied rather than left as a colour texture.
  if (options.normalMap && !HeightMapToNormalMap(texture)) {
    EmptyImage(texture);
    return false;
  }
  return true;
}
