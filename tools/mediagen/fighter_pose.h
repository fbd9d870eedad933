#pragma once
// The poses of a character strip. Poses are authored facing right, in pixels
// relative to the ground point between the feet (frame point (24, 44): the
// column boundary 23|24 and the bottom edge of sole row 43); y grows down.

#include "tools/mediagen/vec2.h"

enum class FaceLook { kCalm, kFierce, kHurt, kDazed };

// What the frame has to satisfy besides standing on row 43.
enum class FrameReach { kInside, kKnockBack, kHalfPunch, kFullPunch, kHalfKick, kFullKick };

struct FighterPose {
  Vec2 pelvis{-0.5f, -17.2f};
  float lean = 0.12f;       // torso from vertical, radians, + leans forward
  float headTilt = 0.0f;    // + nods forward
  float twist = 0.0f;       // 1 brings the near shoulder forward (punch)
  Vec2 nearHand{3.5f, -26.0f};
  Vec2 farHand{6.3f, -27.5f};
  Vec2 nearFoot{-5.0f, -1.6f};  // ankles
  Vec2 farFoot{4.0f, -1.6f};
  float nearToe = 0.0f;     // foot pitch, radians, + points the toes down
  float farToe = 0.0f;
  bool nearKick = false;    // near foot in line with the shin
  bool nearKneeUp = false;  // near knee bends upward (seated)
  bool farKneeUp = false;
  FaceLook face = FaceLook::kFierce;
  int stars = -1;           // phase of the stars circling a dazed head
  FrameReach reach = FrameReach::kInside;
};

// Logical poses 0..41: frame numbers of the left-facing half of a strip.
constexpr int kPoseCount = 42;
FighterPose PoseOf(int pose);

// Strip layout: 84 frames, 6 to a row. Left-facing frame f (0..41) and its
// right-facing mirror image: rows 0-5 mirror into rows 8-13 with the columns
// reversed, row 6 (walk) repeats in row 7 in the same order.
constexpr int kStripFrames = 84;
constexpr int kFramesPerRow = 6;
constexpr int kFrameSize = 48;
int RightFacingFrame(int leftFrame);
