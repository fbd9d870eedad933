#pragma once
// The full-screen pictures: the splash, the selection overlay and the pause
// overlay (320 x 240).

#include "tools/mediagen/art_image.h"

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 240;

// The stage preview the selection screen draws under its overlay.
constexpr int kPreviewLeft = 81;
constexpr int kPreviewTop = 48;
constexpr int kPreviewWidth = 200;
constexpr int kPreviewHeight = 150;

ArtImage PaintSplash();
ArtImage PaintSelectionOverlay();
ArtImage PaintPauseOverlay();
