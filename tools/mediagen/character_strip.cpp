#include "tools/mediagen/character_strip.h"

#include <cstdlib>

#include "tools/mediagen/fighter_painter.h"
#include "tools/mediagen/image_extent.h"

int ReachColumn(FrameReach reach) {
  switch (reach) {
    case FrameReach::kHalfPunch:
    case FrameReach::kHalfKick: return 40;
    case FrameReach::kFullPunch:
    case FrameReach::kFullKick: return 47;
    default: return -1;
  }
}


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

ArtImage ShiftedRight(const ArtImage& image, int dx) {
  ArtImage out(image.Width(), image.Height());
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      if (image.Opaque(x, y)) out.Set(x + dx, y, image.Get(x, y));
    }
  }
  return out;
}

// Draws the figure narrower about its centre line and more upright.
void Narrow(FighterPose* pose, float k) {
  pose->lean *= k;
  pose->headTilt *= k;
  pose->pelvis.x *= k;
  pose->nearHand.x *= k;
  pose->farHand.x *= k;
  pose->nearFoot.x *= k;
  pose->farFoot.x *= k;
}

// Fits an attack frame: moves the strike until its tip is on the column.
ArtImage FitAttack(const FighterLook& look, FighterPose pose) {
  ArtImage best;
  int bestGap = 1000;
  float step = 1.0f;
  for (int attempt = 0; attempt < 12 && bestGap != 0; ++attempt) {
    ArtImage image = PaintFighterFrame(look, pose);
    const int gap = ReachColumn(pose.reach) - ExtentOf(image).right;
    if (std::abs(gap) < std::abs(bestGap)) {
      best = image;
      bestGap = gap;
    }
    if (gap == 0) break;
    Extend(&pose, static_cast<float>(gap) * step / look.scale);
    step *= 0.8f;  // pixel rounding can make full steps overshoot
  }
  return best;
}

// Fits any other frame inside the body's columns.
ArtImage FitInside(const FighterLook& look, FighterPose pose) {
  const int left = pose.reach == FrameReach::kKnockBack ? kKnockBackLeftColumn : kBodyLeftColumn;
  ArtImage image;
  for (int attempt = 0; attempt < 16; ++attempt) {
    image = PaintFighterFrame(look, pose);
    const ImageExtent e = ExtentOf(image);
    if (e.left >= left && e.right <= kBodyRightColumn) break;
    // A figure that fits but stands a little off is moved; a wider one is
    // drawn narrower.
    const int shift = e.left < left ? left - e.left : kBodyRightColumn - e.right;
    if (e.right - e.left <= kBodyRightColumn - left && std::abs(shift) <= 3) {
      image = ShiftedRight(image, shift);
      break;
    }
    Narrow(&pose, 0.9f);
  }
  return image;
}

}  // namespace

ArtImage PaintStripFrame(const FighterLook& look, const FighterPose& authored) {
  FighterPose pose = authored;
  ArtImage image;
  if (IsAttack(pose.reach)) {
    // Strikes land at the same height whatever the fighter's size.
    pose.nearHand.y /= look.scale;
    pose.nearFoot.y /= look.scale;
    image = FitAttack(look, pose);
  } else {
    image = FitInside(look, pose);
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
