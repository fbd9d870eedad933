#pragma once
// The box around the opaque pixels of an image or of a part of it.

#include "tools/mediagen/art_image.h"

struct ImageExtent {
  int left = 0, top = 0, right = -1, bottom = -1;  // inclusive; right < left when empty
  bool Empty() const { return right < left; }
};

ImageExtent ExtentOf(const ArtImage& image, int x = 0, int y = 0, int w = -1, int h = -1);
