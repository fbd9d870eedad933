#pragma once
// The 32 stage backgrounds (320 x 240, opaque): sky, a distant layer, scenery
// standing on the horizon, and ground over every row the fighters can use.

#include "tools/mediagen/art_image.h"

ArtImage PaintStage(int n);  // n = 0..31 for "stages/bg<n+1>.png"
