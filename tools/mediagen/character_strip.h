#pragma once
// A character's strip: 84 frames of 48 x 48, six to a row (288 x 672).

#include "tools/mediagen/art_image.h"
#include "tools/mediagen/fighter_look.h"
#include "tools/mediagen/fighter_pose.h"

// Where a frame's attack must reach, as the frame's rightmost column when
// facing right; -1 for frames that stay inside the body's columns.
int ReachColumn(FrameReach reach);

// Columns a right-facing frame may use when it is no attack.
constexpr int kBodyLeftColumn = 15;
constexpr int kBodyRightColumn = 32;
constexpr int kKnockBackLeftColumn = 10;
constexpr int kSoleRow = 43;

// One right-facing frame with the frame rules applied: soles on the sole row,
// attacks reaching their column, other frames inside the body's columns.
ArtImage PaintStripFrame(const FighterLook& look, const FighterPose& pose);

ArtImage PaintCharacterStrip(const FighterLook& look);

// The strip layout of a set of right-facing frames by left-facing pose.
ArtImage AssembleStrip(const ArtImage (&rightFacing)[kPoseCount]);
