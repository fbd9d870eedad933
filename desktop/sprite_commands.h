#pragma once
// Sprite loading commands. Sprite numbers outside 0..65535 are ignored
// (loads answer 0).

#include "core/basic_string.h"

// Empties sprite n and loads the file (resolved through the media archive)
// into it with the sprite transparent colour; 1 when loaded, else 0.
double LOADSPRITE(const BasicString& name, double n);
// The same as a bump map: fixed key 0x8000FF, turned into a normal map.
double LOADNORMALMAP(const BasicString& name, double n);
// LOADSPRITE, then the frame size when the picture loaded.
double LOADFRAMESTRIP(const BasicString& name, double n, double frameWidth, double frameHeight);
// The transparent colour of later sprite and font loads (-1: none).
void SETKEYCOLOR(double colour);
// Linear filtering of 2D drawing on or off until the next frame.
void SETSMOOTHING(double value);
// Image width and height of sprite n; 0, 0 for a free slot.
void QUERYSPRITESIZE(double n, double* width, double* height);
