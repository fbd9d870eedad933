#pragma once
// Paints one right-facing 48 x 48 frame of a fighter: the figure is built as
// a jointed rig from the pose, drawn four times finer as shaded body parts
// (each with its own dark rim so overlapping limbs stay readable), reduced to
// hard-edged pixels, outlined, and given its face and effects at full size.

#include "tools/mediagen/art_image.h"
#include "tools/mediagen/fighter_look.h"
#include "tools/mediagen/fighter_pose.h"

ArtImage PaintFighterFrame(const FighterLook& look, const FighterPose& pose);
