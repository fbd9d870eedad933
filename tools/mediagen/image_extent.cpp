/*
 * Scans a rectangle of the image and returns the inclusive box of its opaque pixels, relative to
 * the rectangle's corner. A negative w or h means up to the right or bottom edge. When no pixel is
 * opaque, an empty extent is returned.
 */
#include "tools/mediagen/image_extent.h"

#include <algorithm>

ImageExtent ExtentOf(const ArtImage& image, int x, int y, int w, int h) {
  if (w < 0) w = image.Width() - x;
  if (h < 0) h = image.Height() - y;
  ImageExtent e{w, h, -1, -1};
  bool any = false;
  for (int yy = y; yy < y + h; ++yy) {
    for (int xx = x; xx < x + w; ++xx) {
      if (!image.Opaque(xx, yy)) continue;
      any = true;
      e.left = std::min(e.left, xx - x);
      e.right = std::max(e.right, xx - x);
      e.top = std::min(e.top, yy - y);
      e.bottom = std::max(e.bottom, yy - y);
    }
  }
  if (!any) return ImageExtent{};
  return e;
}
