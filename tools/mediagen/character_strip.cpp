#include "tools/mediagen/character_strip.h"

#include "tools/mediagen/fighter_painter.h"
#include "tools/mediagen/image_extent.h"

namespace {

ArtImage ShiftedDown(const ArtImage& image, int dy) {
  if (dy == 0) return image;
  ArtImage out(image.Width(), image.Height());
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      if (image.Opaque(x, y)) out.Set(x, y + dy, image.Get(x, y));
    }
  }
  return out;
}

bool IsAttack(FrameReach reach) { return ReachColumn(reach) >= 0; }

// Moves the striking hand or foot (and the body behind it) by dx pixels.
void Extend(FighterPose* pose, float dx) {
  if (pose->reach == FrameReach::kHalfPunch || pose->reach == FrameReach::kFullPunch) {
    pose->nearHand.x += dx;
  } else {
    pose->nearFoot.x += dx;
  }
  pose->pelvis.x += dx * 0.5f;
}

// Draws the figure narrower about its centre line.
void Narrow(FighterPose* pose, float k) {
  pose->pelvis.x *= k;
  pose->nearHand.x *= k;
  pose->farHand.x *= k;
  pose->nearFoot.x *= k;
  pose->farFoot.x *= k;
}

}  // namespace

int ReachColumn(FrameReach reach) {
  switch (reach) {
    case FrameReach::kHalfPunch:
    case FrameReach::kHalfKick: return 40;
    case FrameReach::kFullPunch:
    case FrameReach::kFullKick: return 47;
    default: return -1;
  }
}

ArtImage PaintStripFrame(const FighterLook& look, const FighterPose& authored) {
  FighterPose pose = authored;
  ArtImage image;
  for (int attempt = 0; attempt < 10; ++attempt) {
    image = PaintFighterFrame(look, pose);
    const ImageExtent e = ExtentOf(image);
    if (IsAttack(pose.reach)) {
      const int gap = ReachColumn(pose.reach) - e.right;
      if (gap == 0) break;
      Extend(&pose, static_cast<float>(gap) / look.scale);
    } else {
      const int left = pose.reach == FrameReach::kKnockBack ? kKnockBackLeftColumn : kBodyLeftColumn;
      if (e.left >= left && e.right <= kBodyRightColumn) break;
      Narrow(&pose, 0.92f);
    }
  }
  return ShiftedDown(image, kSoleRow - ExtentOf(image).bottom);
}

ArtImage AssembleStrip(const ArtImage (&rightFacing)[kPoseCount]) {
  ArtImage strip(kFrameSize * kFramesPerRow, kFrameSize * (kStripFrames / kFramesPerRow));
  for (int pose = 0; pose < kPoseCount; ++pose) {
    const int right = RightFacingFrame(pose);
    strip.Paste(rightFacing[pose], (right % kFramesPerRow) * kFrameSize,
                (right / kFramesPerRow) * kFrameSize);
    strip.Paste(rightFacing[pose].MirroredLeftRight(), (pose % kFramesPerRow) * kFrameSize,
                (pose / kFramesPerRow) * kFrameSize);
  }
  return strip;
}

ArtImage PaintCharacterStrip(const FighterLook& look) {
  ArtImage frames[kPoseCount];
  for (int pose = 0; pose < kPoseCount; ++pose) frames[pose] = PaintStripFrame(look, PoseOf(pose));
  return AssembleStrip(frames);
}
