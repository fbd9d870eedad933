#pragma once
// The shadow under a fighter and the defend effect drawn over a blocking one.

#include "tools/mediagen/art_image.h"

constexpr int kShadowWidth = 28;
constexpr int kShadowHeight = 14;

// A solid dark oval filling the sprite, the rest transparent.
ArtImage PaintShadow();

// A strip laid out like the characters' (288 x 672): a shield arc and
// sparkles in front of the figure, on the side it faces.
ArtImage PaintDefendStrip();
