/*
 * Builds the table of authored fighter poses and maps frame numbers between the two facing halves
 * of a strip. Hands, Feet and Body each take a pose by value and return a copy with a few fields
 * set, so nested calls read inside-out. KnockBack, Dazed, Kneel and Crouch build shared shapes
 * from them. MakePose picks a pose by number, and fields assigned after a helper call override
 * what the helper wrote. RightFacingFrame is plain arithmetic on the strip layout constants.
 */
#include "tools/mediagen/fighter_pose.h"

namespace {

// The default member values of FighterPose are the neutral guard, and every pose below starts from
// them.
FighterPose Stance() { return FighterPose{}; }

FighterPose Hands(FighterPose p, Vec2 nearHand, Vec2 farHand) {
  p.nearHand = nearHand;
  p.farHand = farHand;
  return p;
}

// Both ankles go to y = -1.6, the standing height. Poses that lift a foot set its y after this
// call, because this call overwrites y.
FighterPose Feet(FighterPose p, float nearX, float farX) {
  p.nearFoot = {nearX, -1.6f};
  p.farFoot = {farX, -1.6f};
  return p;
}

FighterPose Body(FighterPose p, Vec2 pelvis, float lean, float headTilt = 0.0f) {
  p.pelvis = pelvis;
  p.lean = lean;
  p.headTilt = headTilt;
  return p;
}

// Knocked back: leaning away from the blow, easing back to a stance.
FighterPose KnockBack(float amount, float headTilt, Vec2 nearHand, Vec2 farHand, float nearX,
                      float farX) {
  FighterPose p = Feet(Hands(Stance(), nearHand, farHand), nearX, farX);
  // amount scales the recoil: the pelvis moves 3 px back and 1 px down per unit, and lean drops by
  // 0.65 rad. amount 1.0 gives pelvis (-3.5, -16.0) and lean -0.55, leaning away. amount 0.35
  // gives (-1.55, -16.65) and lean -0.1275.
  p = Body(p, {-0.5f - 3.0f * amount, -17.0f + 1.0f * amount}, 0.1f - 0.65f * amount, headTilt);
  p.face = FaceLook::kHurt;
  p.reach = FrameReach::kKnockBack;
  return p;
}

// Sitting on the ground, dazed, the head swaying and stars circling it.
FighterPose Dazed(int phase) {
  // Phases 0, 1 and 2 tilt the head -0.18, 0 and 0.18 rad, and the same phase is stored as the
  // star phase. The pelvis at -4.1 is far below the default -17.2.
  FighterPose p = Body(Stance(), {-1.4f, -4.1f}, -0.05f, -0.18f + 0.18f * static_cast<float>(phase));
  p.nearFoot = {3.4f, -1.6f};
  p.farFoot = {2.0f, -1.6f};
  // Both knees bend upward, so the legs fold with the feet ahead of the pelvis (x 3.4 and 2.0
  // against -1.4).
  p.nearKneeUp = p.farKneeUp = true;
  p.nearHand = {-5.0f, -2.4f};
  p.farHand = {3.6f, -9.5f};
  p.face = FaceLook::kDazed;
  p.stars = phase;
  return p;
}

FighterPose Kneel(FaceLook face) {
  // The pelvis at -10.6 sits 6.6 px below the default. The near foot is lifted to -2.6 behind the
  // body with its toes pitched down 1 rad, while the far foot stays planted ahead.
  FighterPose p = Body(Stance(), {-1.8f, -10.6f}, 0.15f, 0.1f);
  p.nearFoot = {-8.0f, -2.6f};
  p.nearToe = 1.0f;
  p.farFoot = {4.0f, -1.6f};
  p.nearHand = {5.0f, -13.0f};
  p.farHand = {6.0f, -14.5f};
  p.face = face;
  return p;
}

FighterPose Crouch(Vec2 nearHand, Vec2 farHand, FaceLook face) {
  // Lowers the pelvis to -12, 5.2 px below the default, with a forward lean of 0.28 and a wide
  // stance. Hands and face come from the caller.
  FighterPose p = Feet(Body(Stance(), {-1.0f, -12.0f}, 0.28f), -5.5f, 4.3f);
  p = Hands(p, nearHand, farHand);
  p.face = face;
  return p;
}

FighterPose MakePose(int n) {
  FighterPose p = Stance();
  // Numbers 0..40 have their own case. Any other value, including 41, falls to the default guard,
  // whose hands sit slightly off the Stance defaults. reach names the extra framing rule a frame
  // is held to; cases that leave it unset keep kInside.
  switch (n) {
    case 0: return p;
    case 1: return Hands(Body(p, {-0.5f, -16.8f}, 0.14f), {3.4f, -25.4f}, {6.2f, -27.0f});
    case 2: return Hands(p, {4.0f, -26.6f}, {6.4f, -28.2f});
    case 3:  // punch wind-up
      p = Hands(Body(p, {-1.2f, -17.0f}, 0.04f), {-1.2f, -24.6f}, {6.0f, -28.6f});
      p.twist = -0.7f;
      return p;
    case 4:  // half punch
      p = Feet(Hands(Body(p, {0.6f, -17.0f}, 0.24f), {15.3f, -24.8f}, {4.2f, -27.6f}), -5.0f, 5.4f);
      p.twist = 0.5f;
      p.reach = FrameReach::kHalfPunch;
      return p;
    case 5:  // full punch, lunging
      p = Feet(Hands(Body(p, {3.0f, -16.3f}, 0.42f), {21.6f, -23.4f}, {5.2f, -25.8f}), -4.6f, 8.6f);
      // This must come after Feet, which would reset y to -1.6. Lifting the rear ankle and
      // pitching its toes down raises the rear heel for the lunge.
      p.nearFoot.y = -2.2f;
      p.nearToe = 0.55f;
      p.twist = 1.0f;
      p.reach = FrameReach::kFullPunch;
      return p;
    case 6: return Feet(Hands(Body(p, {-1.0f, -16.8f}, -0.02f), {4.0f, -28.6f}, {5.6f, -30.6f}), -5.2f, 3.8f);
    case 7: return Hands(Body(p, {-1.0f, -17.0f}, -0.08f), {4.6f, -29.6f}, {4.2f, -32.2f});
    case 8: return Feet(Hands(Body(p, {-1.3f, -16.0f}, -0.1f), {4.0f, -26.6f}, {5.8f, -29.0f}), -6.0f, 4.2f);
    case 9:  // knee chamber, also a checking block
      p = Hands(Body(p, {-1.6f, -17.6f}, -0.12f), {3.4f, -27.6f}, {5.4f, -29.4f});
      p.farFoot = {-1.2f, -1.6f};
      // The near ankle rises to -9.6 with toes pitched down, while the far foot is drawn in near
      // the centre line.
      p.nearFoot = {2.4f, -9.6f};
      p.nearToe = 0.9f;
      return p;
    case 10:  // half kick
      p = Hands(Body(p, {0.0f, -18.0f}, -0.3f), {0.6f, -27.4f}, {4.0f, -29.6f});
      p.farFoot = {-2.6f, -1.6f};
      // The kicking ankle reaches x 13 here and x 19 in the full kick. nearKick keeps the foot in
      // line with the shin, and lean turns negative (-0.3, then -0.55) as the torso tips back.
      p.nearFoot = {13.0f, -18.6f};
      p.nearKick = true;
      p.reach = FrameReach::kHalfKick;
      return p;
    case 11:  // full kick
      p = Hands(Body(p, {2.6f, -18.6f}, -0.55f), {-2.4f, -26.6f}, {2.4f, -30.6f});
      p.farFoot = {-2.8f, -1.6f};
      p.nearFoot = {19.0f, -19.6f};
      p.nearKick = true;
      p.reach = FrameReach::kFullKick;
      return p;
    case 12: {
      FighterPose k = KnockBack(0.55f, -0.35f, {-3.0f, -24.0f}, {3.0f, -31.0f}, -5.5f, 3.0f);
      // Frames 12 and 13 lift the far foot (y -2.2, then -3.4) after KnockBack set it to -1.6.
      // Frames 14 to 16 use amounts 0.9, 0.6 and 0.35 with the head tilt easing to 0, leading into
      // the guard of frame 17.
      k.farFoot.y = -2.2f;
      k.farToe = 0.4f;
      return k;
    }
    case 13: {
      FighterPose k = KnockBack(1.0f, -0.45f, {-8.0f, -27.0f}, {-1.0f, -33.0f}, -6.0f, 1.6f);
      k.farFoot.y = -3.4f;
      k.farToe = 0.5f;
      return k;
    }
    case 14: return KnockBack(0.9f, -0.3f, {-8.0f, -24.0f}, {-3.0f, -30.5f}, -7.0f, 0.6f);
    case 15: return KnockBack(0.6f, -0.15f, {-4.0f, -22.0f}, {1.0f, -26.0f}, -6.0f, 1.6f);
    case 16: return KnockBack(0.35f, 0.0f, {0.0f, -23.0f}, {3.4f, -25.6f}, -5.6f, 2.6f);
    case 17:  // back on the feet, guard low
      p = Feet(Hands(Body(p, {-0.8f, -17.0f}, 0.12f, 0.0f), {1.6f, -23.4f}, {5.0f, -26.0f}), -5.0f, 3.6f);
      p.face = FaceLook::kCalm;
      return p;
    case 18: return Crouch({4.4f, -21.4f}, {6.4f, -23.0f}, FaceLook::kFierce);
    case 19:  // doubled over
      p = Hands(Body(p, {-1.0f, -16.2f}, 0.45f, 0.3f), {3.0f, -16.0f}, {4.6f, -18.0f});
      p.face = FaceLook::kHurt;
      return p;
    case 20: return Kneel(FaceLook::kFierce);
    case 21:  // beckoning
      p = Hands(Body(p, {-0.6f, -17.2f}, 0.0f), {7.4f, -30.0f}, {3.0f, -22.0f});
      return p;
    case 22:  // fist raised
      p = Hands(Body(p, {-0.4f, -17.4f}, 0.0f, -0.1f), {1.4f, -41.0f}, {4.0f, -25.0f});
      return p;
    case 23:  // bow
      p = Feet(Hands(Body(p, {-1.5f, -17.8f}, 0.5f, 0.3f), {3.0f, -20.0f}, {2.4f, -21.6f}), -2.2f, 2.2f);
      p.face = FaceLook::kCalm;
      return p;
    case 24: return Dazed(0);
    case 25: return Dazed(1);
    case 26: return Dazed(2);
    case 27: return Kneel(FaceLook::kHurt);
    case 28: return Crouch({3.0f, -17.0f}, {5.0f, -19.0f}, FaceLook::kHurt);
    case 29:  // hands on knees
      p = Hands(Body(p, {-1.5f, -16.4f}, 0.55f, 0.1f), {3.6f, -12.4f}, {5.2f, -13.2f});
      p.face = FaceLook::kHurt;
      return p;
    case 30:  // salute, fist in palm
      p = Feet(Hands(Body(p, {-0.6f, -17.8f}, 0.05f), {3.6f, -24.6f}, {4.6f, -24.8f}), -2.6f, 2.2f);
      p.face = FaceLook::kCalm;
      return p;
    case 31:  // arms folded, at ease
      p = Feet(Hands(Body(p, {-0.6f, -17.8f}, -0.04f, -0.05f), {2.8f, -23.6f}, {0.2f, -24.6f}), -3.6f, 3.0f);
      p.face = FaceLook::kCalm;
      return p;
    case 32:  // fist pumped, ready to go
      p = Feet(Hands(Body(p, {-0.6f, -17.0f}, 0.06f), {2.6f, -40.0f}, {5.4f, -23.4f}), -5.6f, 4.4f);
      return p;
    case 33: return Hands(Body(p, {-0.6f, -17.8f}, -0.05f, -0.15f), {-2.0f, -40.0f}, {3.0f, -40.5f});
    case 34:  // laughing, hands on hips
      p = Hands(Body(p, {-0.8f, -17.6f}, -0.2f, -0.3f), {-1.8f, -19.2f}, {2.4f, -19.6f});
      p.face = FaceLook::kCalm;
      return p;
    case 35: return Hands(Body(p, {-0.6f, -17.2f}, 0.1f), {5.0f, -32.0f}, {2.0f, -20.4f});
    case 36: return Feet(p, -5.3f, 4.2f);
    case 37:  // walk: rear foot drawn up
      p = Hands(Body(p, {0.0f, -17.7f}, 0.12f), {3.8f, -26.3f}, {6.5f, -27.8f});
      p.nearFoot = {-2.0f, -2.6f};
      p.nearToe = 0.5f;
      p.farFoot = {3.3f, -1.6f};
      return p;
    case 38:  // walk: lead foot stepping out
      p = Feet(Hands(Body(p, {0.2f, -17.0f}, 0.12f), {3.3f, -25.8f}, {6.1f, -27.3f}), -4.6f, 5.0f);
      return p;
    case 39: return Crouch({4.0f, -20.6f}, {6.0f, -22.4f}, FaceLook::kFierce);
    case 40:
      p = Hands(Body(p, {-1.0f, -16.6f}, 0.3f, 0.15f), {2.0f, -22.0f}, {4.0f, -24.0f});
      p.face = FaceLook::kHurt;
      return p;
    default: return Hands(p, {3.8f, -26.2f}, {6.2f, -27.8f});
  }
}

}  // namespace

FighterPose PoseOf(int pose) { return MakePose(pose); }

// Rows 0..5 map to rows 8..13 with the columns reversed, and row 6 maps to row 7 in the same
// column. Frame 13 (row 2, column 1) gives (2 + 8) * 6 + (5 - 1) = 64, and frame 38 (row 6) gives
// 44. Inputs 0..41 give frames 48..83.
int RightFacingFrame(int leftFrame) {
  const int row = leftFrame / kFramesPerRow;
  const int column = leftFrame % kFramesPerRow;
  if (row == 6) return leftFrame + kFramesPerRow;
  return (row + 8) * kFramesPerRow + (kFramesPerRow - 1 - column);
}
