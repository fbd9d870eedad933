/*
 * Paints one 48 x 48 fighter frame from a look and a pose. BuildRig turns the pose's
 * ground-relative points into a skeleton in frame pixels. FigurePainter then fills each body part
 * as a signed-distance shape into a four-times-finer FineCanvas, back to front, so later parts
 * cover earlier ones. Reduce turns each 4 x 4 block into one pixel, kept only when at least half
 * covered. Tidy, Outline, Face and Stars then work on the pixel image in that order. FigurePainter
 * has a canvas only once Paint sets it, so its part methods must run from inside Paint.
 */
#include "tools/mediagen/fighter_painter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/mediagen/vec2.h"

namespace {

// With 4 x 4 sub-pixels per pixel, the fine canvas is 192 x 192 and each output pixel draws on up
// to 16 samples.
constexpr int kFine = 4;  // sub-pixels per pixel along each axis
constexpr int kFineSize = kFrameSize * kFine;
// Pose points are offsets from this spot, scaled by look.scale in BuildRig; a pose point of (0,
// −17) at scale 1 lands at (24, 27).
constexpr Vec2 kGround{24.0f, 44.0f};

// Light from above, in front of a right-facing figure and toward the viewer.
struct Light {
  // Not unit length; Shade divides by the length before use, so only the direction counts.
  float x = 0.42f, y = -0.72f, z = 0.55f;
};

struct Material {
  Colour base;
  float shine = 0.0f;
  // Shade and RimColour multiply by depth, so kFar (0.74) draws the far arm and leg darker than
  // the near ones.
  float depth = 1.0f;  // below 1 for the far side of the body
};

struct Surface {
  // Only x and y are stored; Shade rebuilds the depth part as sqrt(1 − |n|²), taking 0 when |n|
  // exceeds 1.
  Vec2 n;  // screen-plane part of the unit normal
  // When false, Fill uses the material it was handed; the torso shape sets it at each sample so
  // its colour can vary across the body.
  bool ownMaterial = false;  // the shape chose its material point by point
  Material material;
};

// The fine canvas the parts are painted into, back to front.
class FineCanvas {
 public:
  // Colours start black and every on flag at 0, so a sub-pixel no part touched counts as empty in
  // Reduce.
  FineCanvas() : colour_(kFineSize * kFineSize), on_(kFineSize * kFineSize, 0) {}

  // Paints every sub-pixel where sdf(p) <= 0: the rim (within `rim` of the
  // edge) in the part's dark colour, the inside shaded by the normal.
  template <class Sdf>
  void Fill(Vec2 lo, Vec2 hi, const Material& m, float rim, Sdf sdf) {
    // The part's box in frame pixels becomes an inclusive range of fine indices, clamped to the
    // canvas, so a part reaching past the frame is cut at its border.
    const int x0 = std::max(0, static_cast<int>(std::floor(lo.x * kFine)));
    const int y0 = std::max(0, static_cast<int>(std::floor(lo.y * kFine)));
    const int x1 = std::min(kFineSize - 1, static_cast<int>(std::ceil(hi.x * kFine)));
    const int y1 = std::min(kFineSize - 1, static_cast<int>(std::ceil(hi.y * kFine)));
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        // Each sub-pixel is sampled at its centre in frame-pixel units, so fine column 5 samples x
        // = 1.375.
        const Vec2 p{(static_cast<float>(x) + 0.5f) / kFine, (static_cast<float>(y) + 0.5f) / kFine};
        Surface s;
        const float d = sdf(p, &s);
        // Positive distance is outside; a sample exactly on the edge (0) still counts as inside.
        if (d > 0.0f) continue;
        const size_t i = static_cast<size_t>(y) * kFineSize + x;
        const Material& use = s.ownMaterial ? s.material : m;
        // Samples within rim (0.55 pixel) of the edge take the dark rim colour and deeper ones the
        // shaded colour. A later Fill simply overwrites, so call order is depth order.
        colour_[i] = d > -rim ? RimColour(use) : Shade(use, s.n);
        on_[i] = 1;
      }
    }
  }

  bool On(int x, int y) const { return on_[static_cast<size_t>(y) * kFineSize + x] != 0; }
  Colour At(int x, int y) const { return colour_[static_cast<size_t>(y) * kFineSize + x]; }

  static Colour RimColour(const Material& m) {
    // The rim is 30 percent of the base, scaled again by depth, then pulled 35 percent toward a
    // fixed dark tone.
    const Colour dark = m.base * (0.3f * m.depth);
    return Mix(dark, Hex(0x1a1030), 0.35f);
  }

  static Colour Shade(const Material& m, Vec2 n2) {
    const Light light;
    const float len = std::sqrt(light.x * light.x + light.y * light.y + light.z * light.z);
    const float lx = light.x / len, ly = light.y / len, lz = light.z / len;
    const float nz = std::sqrt(std::max(0.0f, 1.0f - Dot(n2, n2)));
    const float diffuse = std::max(0.0f, n2.x * lx + n2.y * ly + nz * lz);
    // Banded light: a few flat tones read better than a smooth ramp at this size.
    const float level = std::floor(diffuse * 4.0f + 0.35f) / 4.0f;
    // Level 0 gives the shadow tone and 1 the lit tone. The 0.35 bias moves each quarter step
    // early: diffuse 0.6 gives floor(2.75)/4 = 0.5, but 0.6625 already gives 0.75.
    const Colour shadow = m.base * Hex(0x8c80b8) * 0.62f;
    const Colour lit = m.base * 1.12f + Hex(0x0e0a00);
    Colour c = Mix(shadow, lit, std::clamp(level, 0.0f, 1.0f));
    // Specular: half vector between the light and the viewer.
    const float hx = lx, hy = ly, hz = lz + 1.0f;
    const float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
    const float specular = std::max(0.0f, (n2.x * hx + n2.y * hy + nz * hz) / hl);
    // The highlight is all or nothing. pow(specular, 18) > 0.55 needs specular above about 0.967,
    // and the colour then moves toward near-white by 45 percent of shine, so shine 0 never gets
    // one.
    if (m.shine > 0.0f && std::pow(specular, 18.0f) > 0.55f) c = Mix(c, Hex(0xfff8ee), 0.45f * m.shine);
    // Depth scales the final colour, so it dims the highlight too.
    return c * m.depth;
  }

 private:
  std::vector<Colour> colour_;
  std::vector<uint8_t> on_;
};

// ---- Shapes ---------------------------------------------------------------

float Capsule(Vec2 p, Vec2 a, Vec2 b, float ra, float rb, Surface* s) {
  const Vec2 pa = p - a;
  const Vec2 ba = b - a;
  // Clamping the squared length away from zero keeps a capsule with coinciding ends from dividing
  // by zero; it then acts as a circle of radius ra.
  const float bb = std::max(Dot(ba, ba), 1e-6f);
  // h is where p projects onto the segment, clamped to its ends, and the radius blends linearly
  // from ra at a to rb at b.
  const float h = std::clamp(Dot(pa, ba) / bb, 0.0f, 1.0f);
  const float r = ra + (rb - ra) * h;
  const Vec2 off = pa - ba * h;
  const float dist = Length(off);
  // The normal is the offset from the axis divided by the local radius: zero on the axis, where it
  // faces the viewer, and unit length at the surface.
  s->n = r > 0.0f ? off * (1.0f / r) : Vec2{};
  return dist - r;
}

float Ellipse(Vec2 p, Vec2 c, float rx, float ry, float angle, Surface* s) {
  // p is turned into the ellipse's own axes and scaled to a unit circle. (k − 1) times the shorter
  // radius then serves as an approximate distance: zero on the outline and negative inside, which
  // is all Fill and the rim test use.
  const Vec2 local = Rotate(p - c, -angle);
  const Vec2 q{local.x / rx, local.y / ry};
  const float k = Length(q);
  // The normal is the scaled local point turned back: zero at the centre and length 1 on the
  // outline.
  s->n = Rotate(q, angle);
  return (k - 1.0f) * std::min(rx, ry);
}

// Heads are drawn a little large so that faces and hair read at this size.
float HeadRadius(const FighterLook& look) { return look.head * 1.12f; }

// ---- The rig --------------------------------------------------------------

struct Limb {
  // root is the shoulder or hip, joint the elbow or knee, end the hand or ankle.
  Vec2 root, joint, end;
};

// All points are in frame pixels after scaling; up and fwd are unit vectors set by the pose's
// lean.
struct Rig {
  float s = 1.0f;
  Vec2 pelvis, neck, head, up, fwd;
  float torsoLength = 0.0f;
  Limb nearArm, farArm, nearLeg, farLeg;
  Vec2 nearToe, farToe;  // toe directions
};

// Two-bone chain from root toward target; prefer picks between the two
// bends (true keeps the first candidate).
template <class Prefer>
Limb Reach(Vec2 root, Vec2 target, float l1, float l2, Prefer prefer) {
  const Vec2 to = target - root;
  const float dist = std::max(Length(to), 1e-4f);
  const Vec2 dir = to * (1.0f / dist);
  // The distance is clamped to what bones of lengths l1 and l2 can span, keeping acos defined; for
  // arm bones of 6.8 and 6.4 that is 0.45 to 13.18.
  const float d = std::clamp(dist, std::fabs(l1 - l2) + 0.05f, l1 + l2 - 0.02f);
  // Law of cosines for the angle at the root between the direction to the target and the first
  // bone.
  const float cosA = std::clamp((l1 * l1 + d * d - l2 * l2) / (2.0f * l1 * d), -1.0f, 1.0f);
  const float a = std::acos(cosA);
  // The two candidate joints mirror each other across the root-to-target line; prefer(j1, j2)
  // returning true keeps j1.
  const Vec2 j1 = root + Rotate(dir, a) * l1;
  const Vec2 j2 = root + Rotate(dir, -a) * l1;
  const Vec2 joint = prefer(j1, j2) ? j1 : j2;
  const Vec2 rest = target - joint;
  const float rl = std::max(Length(rest), 1e-4f);
  // The second bone keeps length l2 and points from the joint at the target, so a target out of
  // reach is not met and the end stops short along that line.
  return {root, joint, joint + rest * (l2 / rl)};
}

Rig BuildRig(const FighterLook& look, const FighterPose& pose) {
  Rig r;
  r.s = look.scale;
  const float s = look.scale;
  // at maps a pose offset to frame pixels around kGround. It places the pelvis, hands and feet,
  // while shoulders and hips are derived from the rig itself.
  auto at = [&](Vec2 v) { return kGround + v * s; };
  r.pelvis = at(pose.pelvis);
  // Screen y grows downward, so lean 0 gives up = (0, −1) and fwd = (1, 0); a positive lean tips
  // up toward +x.
  r.up = {std::sin(pose.lean), -std::cos(pose.lean)};
  r.fwd = {std::cos(pose.lean), std::sin(pose.lean)};
  r.torsoLength = 12.0f * s;
  r.neck = r.pelvis + r.up * r.torsoLength;
  const Vec2 headDir = Rotate(r.up, pose.headTilt * 0.6f);
  // The head centre sits above the neck along the tilted up direction, by a fixed gap plus most of
  // the head radius, and half a scaled unit forward.
  r.head = r.neck + headDir * (1.2f * s + HeadRadius(look) * 0.95f) + r.fwd * (0.5f * s);

  // twist moves the near shoulder from 1.1 units behind the neck (twist 0) to 1.2 in front (twist
  // 1), while the far shoulder slides from 1.3 to 0.6 in front.
  const Vec2 nearShoulder = r.neck + r.fwd * ((-1.1f + 2.3f * pose.twist) * s) - r.up * (1.3f * s);
  const Vec2 farShoulder = r.neck + r.fwd * ((1.3f - 0.7f * pose.twist) * s) - r.up * (1.5f * s);
  // Keeps the elbow with the larger y, which is the lower one on screen.
  auto lowerElbow = [](Vec2 a, Vec2 b) { return a.y > b.y; };
  r.nearArm = Reach(nearShoulder, at(pose.nearHand), 6.8f * s, 6.4f * s, lowerElbow);
  r.farArm = Reach(farShoulder, at(pose.farHand), 6.8f * s, 6.4f * s, lowerElbow);

  const Vec2 nearHip = r.pelvis - r.fwd * (0.7f * s);
  const Vec2 farHip = r.pelvis + r.fwd * (0.6f * s) + r.up * (0.3f * s);
  // kneeForward keeps the knee with the larger x, toward the front of a right-facing figure;
  // kneeUp keeps the higher one, for raised knees.
  auto kneeForward = [](Vec2 a, Vec2 b) { return a.x > b.x; };
  auto kneeUp = [](Vec2 a, Vec2 b) { return a.y < b.y; };
  r.nearLeg = pose.nearKneeUp ? Reach(nearHip, at(pose.nearFoot), 8.8f * s, 8.2f * s, kneeUp)
                              : Reach(nearHip, at(pose.nearFoot), 8.8f * s, 8.2f * s, kneeForward);
  r.farLeg = pose.farKneeUp ? Reach(farHip, at(pose.farFoot), 8.8f * s, 8.2f * s, kneeUp)
                            : Reach(farHip, at(pose.farFoot), 8.8f * s, 8.2f * s, kneeForward);
  // In a kick the foot continues the shin's line instead of using the pose's toe angle, and Foot
  // draws along that direction.
  if (pose.nearKick) {
    const Vec2 shin = r.nearLeg.end - r.nearLeg.joint;
    r.nearToe = shin * (1.0f / std::max(Length(shin), 1e-4f));
  } else {
    r.nearToe = Rotate({1.0f, 0.0f}, pose.nearToe);
  }
  r.farToe = Rotate({1.0f, 0.0f}, pose.farToe);
  return r;
}

// ---- Painting the parts -----------------------------------------------------

class FigurePainter {
 public:
  // Keeps references to look and pose, so both must outlive the painter; the rig is built once
  // here and shared by every part.
  FigurePainter(const FighterLook& look, const FighterPose& pose)
      : look_(look), pose_(pose), rig_(BuildRig(look, pose)), s_(look.scale) {}

  // Call order is depth order: back hair, far arm and far leg first, then torso and hips, then the
  // near leg and the head, and the near arm last so it can cross the face.
  void Paint(FineCanvas* canvas) {
    c_ = canvas;
    BackHair();
    Arm(rig_.farArm, kFar);
    Leg(rig_.farLeg, rig_.farToe, kFar);
    Torso();
    Hips();
    Leg(rig_.nearLeg, rig_.nearToe, kNear);
    Head();
    Arm(rig_.nearArm, kNear);
  }

  const Rig& rig() const { return rig_; }

 private:
  static constexpr float kNear = 1.0f;
  static constexpr float kFar = 0.74f;

  Material Mat(Colour c, float depth, float shine = 0.0f) const { return {c, shine, depth}; }
  // Rim width in frame pixels; Fill draws samples this close to a part's edge in the rim colour.
  float Rim() const { return 0.55f; }

  void DrawCapsule(Vec2 a, Vec2 b, float ra, float rb, const Material& m) {
    // Pads the box half a pixel past the larger radius so the whole capsule lies inside the range
    // Fill scans.
    const float r = std::max(ra, rb) + 0.5f;
    const Vec2 lo{std::min(a.x, b.x) - r, std::min(a.y, b.y) - r};
    const Vec2 hi{std::max(a.x, b.x) + r, std::max(a.y, b.y) + r};
    c_->Fill(lo, hi, m, Rim(), [&](Vec2 p, Surface* s) { return Capsule(p, a, b, ra, rb, s); });
  }

  void DrawEllipse(Vec2 c, float rx, float ry, float angle, const Material& m) {
    const float r = std::max(rx, ry) + 0.5f;
    c_->Fill(c - Vec2{r, r}, c + Vec2{r, r}, m, Rim(),
             [&](Vec2 p, Surface* s) { return Ellipse(p, c, rx, ry, angle, s); });
  }

  Colour SkinOr(bool cloth, Colour clothColour) const { return cloth ? clothColour : look_.skin; }

  void Arm(const Limb& arm, float depth) {
    // Limb thickness in pixels, scaled by both the look's limb factor and its size.
    const float t = look_.limb * 1.08f * s_;
    // Only tops with sleeves read look.sleeve; bare and tank tops always leave the arms bare.
    const bool sleeveTop = look_.top != TopKind::kBare && look_.top != TopKind::kTank;
    const float sleeve = sleeveTop ? look_.sleeve : 0.0f;
    const Material skin = Mat(look_.skin, depth, look_.shine);
    const Material cloth = Mat(look_.topColour, depth, look_.top == TopKind::kArmour ? 0.8f : 0.0f);
    // Shoulder, upper arm and forearm, then the sleeve over them.
    DrawEllipse(arm.root, 1.85f * t, 1.85f * t, 0.0f, sleeve > 0.0f ? cloth : skin);
    DrawCapsule(arm.root, arm.joint, 1.55f * t, 1.3f * t, skin);
    DrawCapsule(arm.joint, arm.end, 1.3f * t, 1.1f * t, skin);
    if (sleeve > 0.0f) {
      // The first half of sleeve covers the upper arm and the second half the forearm. 0.45 covers
      // 90 percent of the upper arm only; 0.9 covers all of it and 80 percent of the forearm.
      const float upper = std::min(sleeve * 2.0f, 1.0f);
      DrawCapsule(arm.root, Lerp(arm.root, arm.joint, upper), 1.8f * t, 1.55f * t, cloth);
      if (sleeve > 0.5f) {
        DrawCapsule(arm.joint, Lerp(arm.joint, arm.end, (sleeve - 0.5f) * 2.0f), 1.55f * t, 1.4f * t,
                    cloth);
      }
    }
    Hand(arm, depth, t);
  }

  void Hand(const Limb& arm, float depth, float t) {
    float radius = 1.75f * t;
    Colour colour = look_.skin;
    float shine = look_.shine;
    switch (look_.hands) {
      case HandKind::kBare: break;
      // Wraps and gloves first lay a cuff in the hand colour over the end of the forearm (the last
      // 45 and 30 percent).
      case HandKind::kWraps:
        colour = look_.handColour;
        DrawCapsule(Lerp(arm.joint, arm.end, 0.55f), arm.end, 1.3f * t, 1.2f * t,
                    Mat(look_.handColour, depth));
        break;
      case HandKind::kGloves:
        colour = look_.handColour;
        radius = 1.95f * t;
        DrawCapsule(Lerp(arm.joint, arm.end, 0.7f), arm.end, 1.45f * t, 1.4f * t,
                    Mat(look_.handColour, depth, 0.5f));
        shine = 0.6f;
        break;
      case HandKind::kBoxing:
        // A boxing glove's size follows only the look's scale, not its limb factor, and its cuff
        // takes the trim colour.
        colour = look_.handColour;
        radius = 2.5f * s_;
        shine = 0.9f;
        DrawCapsule(Lerp(arm.joint, arm.end, 0.65f), arm.end, 1.5f * t, 1.5f * t,
                    Mat(look_.trim, depth));
        break;
    }
    // The hand goes on last, over any cuff.
    DrawEllipse(arm.end, radius, radius, 0.0f, Mat(colour, depth, shine));
  }

  void Leg(const Limb& leg, Vec2 toe, float depth) {
    const float t = look_.limb * 1.08f * s_;
    const Material skin = Mat(look_.skin, depth, look_.shine);
    const Material cloth = Mat(look_.legColour, depth, look_.legs == LegKind::kTights ? 0.6f : 0.0f);
    // A loincloth leaves thighs and shins bare, shorts cover only the thigh, and pants and tights
    // cover the whole leg.
    const bool clothThigh = look_.legs != LegKind::kLoincloth;
    const bool clothShin = look_.legs == LegKind::kPants || look_.legs == LegKind::kTights;
    // Pants add this to the cloth radii, widening every segment; the ankle end of the shin grows
    // by 0.455 units.
    const float loose = look_.legs == LegKind::kPants ? 0.35f : 0.0f;
    // The foot goes down first so the shin covers the ankle.
    Foot(leg, toe, depth);
    DrawCapsule(leg.joint, leg.end, (1.55f + loose) * t, (1.2f + loose * 1.3f) * t,
                clothShin ? cloth : skin);
    DrawCapsule(leg.root, leg.joint, 2.15f * t, (1.65f + loose) * t, skin);
    if (clothThigh) {
      // Shorts cover 62 percent of the thigh from the hip; the stripe stops at 95 percent of that
      // cover.
      const float cover = look_.legs == LegKind::kShorts ? 0.62f : 1.0f;
      DrawCapsule(leg.root, Lerp(leg.root, leg.joint, cover), (2.25f + loose * 0.5f) * t,
                  (1.85f + loose) * t, cloth);
      if (look_.legStripe) {
        DrawCapsule(leg.root + Vec2{0.0f, 0.0f}, Lerp(leg.root, leg.joint, cover * 0.95f),
                    0.45f * t, 0.45f * t, Mat(look_.trim, depth));
      }
    }
    // Boots cover the lower 55 percent of the shin and are drawn after the cloth, so they sit over
    // it.
    if (look_.feet == FeetKind::kBoots) {
      DrawCapsule(Lerp(leg.joint, leg.end, 0.45f), leg.end, 1.55f * t, 1.45f * t,
                  Mat(look_.feetColour, depth, 0.7f));
    }
  }

  void Foot(const Limb& leg, Vec2 toe, float depth) {
    const Vec2 down = Rotate(toe, 1.5707963f);  // the sole's side
    // The sole runs from 1 unit behind the ankle to 3 units ahead of it along the toe direction,
    // both ends pushed 0.6 units toward the sole's side.
    const Vec2 heel = leg.end - toe * (1.0f * s_) + down * (0.6f * s_);
    const Vec2 tip = leg.end + toe * (3.0f * s_) + down * (0.6f * s_);
    const Colour c = look_.feet == FeetKind::kBare ? look_.skin : look_.feetColour;
    // Shoes and boots always shine at 0.7; bare feet take the look's skin shine.
    const float shine = look_.feet == FeetKind::kBare ? look_.shine : 0.7f;
    DrawCapsule(heel, tip, 1.0f * s_, 0.85f * s_, Mat(c, depth, shine));
    DrawEllipse(leg.end, 1.25f * s_, 1.25f * s_, 0.0f, Mat(c, depth, shine));
  }

  // Half width and forward offset of the torso at height u (0 pelvis, 1 neck).
  float TorsoHalfWidth(float u) const {
    // Width blends linearly from hip to waist over the lowest 35 percent, then eases from waist to
    // shoulder by a square root, reaching full shoulder width at u = 0.8. With the defaults 3.2
    // and 4.6, u = 0.5 gives 3.2 + 1.4 × 0.577 ≈ 4.01.
    if (u < 0.35f) return look_.hip + (look_.waist - look_.hip) * (u / 0.35f);
    const float k = std::min(1.0f, (u - 0.35f) / 0.45f);
    return look_.waist + (look_.shoulder - look_.waist) * std::sqrt(k);
  }
  static float Bump(float u, float centre, float width) {
    const float d = (u - centre) / width;
    // A parabola: 1 at centre, falling to 0 at centre ± width.
    return std::max(0.0f, 1.0f - d * d);
  }
  float TorsoOffset(float u) const {
    // The chest bulge peaks at u = 0.72 and the belly at u = 0.3; both shift the torso's middle
    // line forward.
    return look_.chest * Bump(u, 0.72f, 0.22f) + look_.belly * Bump(u, 0.3f, 0.3f);
  }

  // Signed distance to the torso; also the across coordinate (-1 back .. 1 front).
  float TorsoDistance(Vec2 p, Surface* s, float* across, float* height) const {
    const Vec2 rel = p - rig_.pelvis;
    const float len = rig_.torsoLength;
    // u runs along up, from 0 at the pelvis to 1 at the neck. v runs along fwd in unscaled look
    // units, which is why side is multiplied by s_ again below.
    const float u = Dot(rel, rig_.up) / len;
    const float v = Dot(rel, rig_.fwd) / s_;
    const float uc = std::clamp(u, 0.0f, 1.0f);
    // A belly widens the torso as well as pushing it forward, by half its bulge at that height.
    const float hw = TorsoHalfWidth(uc) + look_.belly * 0.5f * Bump(uc, 0.3f, 0.3f);
    const float off = TorsoOffset(uc);
    const float side = std::fabs(v - off) - hw;
    // The shape ends flat at the neck and one scaled unit below the pelvis; the max with the side
    // distance gives a box-like outline.
    const float ends = std::max(-u * len - 1.0f * s_, (u - 1.0f) * len);
    *across = std::clamp((v - off) / hw, -1.0f, 1.0f);
    *height = u;
    // The normal leans toward fwd at the front edge and away from it at the back, in proportion to
    // across, plus a fixed −0.25 along up.
    s->n = rig_.fwd * (*across * 0.95f) + rig_.up * (-0.25f);
    return std::max(side * s_, ends) - 0.0f;
  }

  Colour TorsoColour(float across, float u) const {
    const Colour skin = look_.skin;
    const Colour cloth = look_.topColour;
    switch (look_.top) {
      case TopKind::kBare: return skin;
      // The tank shows skin only near the neck (u above 0.86), and not at the back edge.
      case TopKind::kTank: return (u > 0.86f && across > -0.4f) ? skin : cloth;
      case TopKind::kSuit:
      case TopKind::kArmour: return cloth;
      case TopKind::kJacket:
        // A jacket shows its lining colour in a front band above the lowest quarter.
        if (across > 0.45f && u > 0.25f) return look_.trim;
        return cloth;
      case TopKind::kGi:
      case TopKind::kRobe: {
        // The lapel line slants with height. At u = 0.9 edge is −0.01, so across from −0.01 to
        // 0.21 is trim and beyond is skin; at u 0.45 or below everything is cloth.
        const float edge = 1.7f - 1.9f * u;  // the lapel line
        if (u > 0.45f && across > edge + 0.22f) return skin;
        if (u > 0.45f && across > edge) return look_.trim;
        return cloth;
      }
    }
    return cloth;
  }

  void Torso() {
    // A square around the pelvis, sized by the torso length plus the widths, is scanned so the
    // torso fits whatever the lean.
    const float r = (look_.shoulder + look_.belly + 3.0f) * s_ + rig_.torsoLength;
    const float clothShine = look_.top == TopKind::kArmour ? 0.8f : 0.0f;
    c_->Fill(rig_.pelvis - Vec2{r, r}, rig_.pelvis + Vec2{r, r}, Mat(look_.skin, 1.0f), Rim(),
             [&](Vec2 p, Surface* sf) {
               float across = 0.0f, u = 0.0f;
               const float d = TorsoDistance(p, sf, &across, &u);
               Colour base = TorsoColour(across, u);
               // Skin is recognised by matching the red and green of look.skin; this decides the
               // skin shine and the chest line.
               const bool skin = base.r == look_.skin.r && base.g == look_.skin.g;
               // Armour gets trim wherever the fractional part of 5u is below 0.16, drawing a
               // plate line every fifth of the torso.
               if (look_.top == TopKind::kArmour && std::fmod(u * 5.0f, 1.0f) < 0.16f) base = look_.trim;
               // The line under the chest of a bare torso.
               if (skin && std::fabs(u - 0.62f) < 0.035f && across > 0.1f) base = base * 0.8f;
               // Every sample carries its own material, so the torso's colour and shine follow the
               // top's layout point by point.
               sf->ownMaterial = true;
               sf->material = Mat(base, 1.0f, skin ? look_.shine : clothShine);
               return d;
             });
    if (look_.belt) {
      // The belt sits 14 percent up the torso, from just behind the hip to in front of it,
      // reaching further forward when there is a belly.
      const Vec2 a = rig_.pelvis + rig_.up * (0.14f * rig_.torsoLength) - rig_.fwd * ((look_.hip + 0.3f) * s_);
      const Vec2 b = rig_.pelvis + rig_.up * (0.14f * rig_.torsoLength) + rig_.fwd * ((look_.hip + 0.4f + look_.belly * 0.6f) * s_);
      DrawCapsule(a, b, 0.9f * s_, 0.9f * s_, Mat(look_.beltColour, 1.0f));
      if (look_.top == TopKind::kGi || look_.top == TopKind::kRobe) {
        // Gi and robe belts get a hanging end below the front of the belt.
        DrawCapsule(b, b + Vec2{0.6f, 3.2f} * s_, 0.55f * s_, 0.5f * s_, Mat(look_.beltColour, 1.0f));
      }
    }
  }

  void Hips() {
    // A loincloth uses the belt colour here and adds a front flap in trim; other legwear paints
    // the hips in the leg colour.
    const Material m = look_.legs == LegKind::kLoincloth
                           ? Mat(look_.beltColour, 1.0f)
                           : Mat(look_.legColour, 1.0f, look_.legs == LegKind::kTights ? 0.6f : 0.0f);
    // The hip ellipse turns with the torso's lean.
    const float angle = std::atan2(rig_.fwd.y, rig_.fwd.x);
    DrawEllipse(rig_.pelvis + rig_.up * (0.4f * s_), (look_.hip + 0.2f) * s_, 2.7f * s_, angle, m);
    if (look_.legs == LegKind::kLoincloth) {
      const Vec2 front = rig_.pelvis + rig_.fwd * (look_.hip * 0.6f * s_);
      DrawCapsule(front, front + Vec2{0.4f, 5.0f} * s_, 1.6f * s_, 1.3f * s_, Mat(look_.trim, 1.0f));
    }
  }

  void BackHair() {
    // Paint calls this first of all, so long hair and the headband's tails sit behind every other
    // part.
    const float h = HeadRadius(look_) * s_;
    const Vec2 back = rig_.head - rig_.fwd * (h * 0.55f);
    const Material hair = Mat(look_.hair, 1.0f, 0.5f);
    switch (look_.hairStyle) {
      case HairStyle::kLong:
        DrawCapsule(back + Vec2{0.0f, -h * 0.5f}, back + Vec2{-1.6f * s_, 7.5f * s_}, h * 0.85f,
                    1.6f * s_, hair);
        break;
      case HairStyle::kPonytail:
        DrawCapsule(back + Vec2{-0.4f * s_, -h * 0.55f}, back + Vec2{-4.0f * s_, 4.5f * s_},
                    1.5f * s_, 1.0f * s_, hair);
        break;
      case HairStyle::kDreadlocks:
        for (int i = 0; i < 3; ++i) {
          const float k = static_cast<float>(i);
          DrawCapsule(back + Vec2{0.8f * k * s_ - 0.6f, -h * 0.3f},
                      back + Vec2{(-1.6f + 0.9f * k) * s_, (5.0f + k) * s_}, 1.0f * s_,
                      0.8f * s_, hair);
        }
        break;
      case HairStyle::kAfro:
        DrawEllipse(rig_.head + Vec2{-0.9f * s_, -1.0f * s_}, h * 1.45f, h * 1.35f, 0.0f, hair);
        break;
      default: break;
    }
    if (look_.headwear == Headwear::kHeadband) {
      // The knot sits at the back of the head, a little above centre, and its two tails trail
      // backward and down.
      const Vec2 knot = rig_.head - rig_.fwd * (h * 0.9f) + Vec2{0.0f, -h * 0.25f};
      const Material band = Mat(look_.headwearColour, 1.0f);
      DrawCapsule(knot, knot + Vec2{-3.0f * s_, 2.2f * s_}, 0.6f * s_, 0.45f * s_, band);
      DrawCapsule(knot, knot + Vec2{-2.4f * s_, 3.8f * s_}, 0.6f * s_, 0.4f * s_, band);
    }
  }

  void Head() {
    const float h = HeadRadius(look_) * s_;
    const Vec2 c = rig_.head;
    // The face turns with the head tilt plus a share of the body lean; Face uses the same tilt so
    // the eyes line up.
    const float tilt = pose_.headTilt * 0.6f + pose_.lean * 0.3f;
    // Hood, mask and visor replace the face's skin and hide the hair; a face cloth covers only the
    // jaw.
    const bool covered = look_.headwear == Headwear::kHood || look_.headwear == Headwear::kMask ||
                         look_.headwear == Headwear::kVisor;
    const Colour faceColour = covered ? look_.headwearColour : look_.skin;
    const float faceShine = covered ? 0.6f : look_.shine;
    // Neck, skull and jaw.
    DrawCapsule(rig_.neck - rig_.up * (0.8f * s_), c, 1.45f * look_.limb * s_, 1.3f * s_,
                Mat(look_.headwear == Headwear::kHood ? faceColour : look_.skin, 1.0f));
    // The skull is slightly taller than wide; the jaw ellipse is offset forward and down to shape
    // the front of the face.
    DrawEllipse(c, h, h * 1.04f, tilt, Mat(faceColour, 1.0f, faceShine));
    const Vec2 jaw = c + Rotate(Vec2{h * 0.42f, h * 0.5f}, tilt);
    DrawEllipse(jaw, h * 0.66f, h * 0.55f, tilt, Mat(faceColour, 1.0f, faceShine));
    if (look_.beard) {
      const Vec2 chin = c + Rotate(Vec2{h * 0.2f, h * 0.85f}, tilt);
      DrawCapsule(chin - Vec2{0.6f, 0.4f} * s_, chin + Rotate(Vec2{0.4f, 3.2f}, tilt) * s_, h * 0.55f,
                  h * 0.25f, Mat(look_.hair, 1.0f, 0.2f));
    }
    if (look_.headwear == Headwear::kFaceCloth) {
      DrawEllipse(jaw + Rotate(Vec2{0.1f, 0.2f}, tilt) * s_, h * 0.72f, h * 0.52f, tilt,
                  Mat(look_.headwearColour, 1.0f));
    }
    // Hair goes over the skull but under the headband, visor or mask crest drawn after it.
    if (!covered) HairOnTop(c, h, tilt);
    if (look_.headwear == Headwear::kHeadband) {
      const Vec2 a = c + Rotate(Vec2{-h * 0.95f, -h * 0.28f}, tilt);
      const Vec2 b = c + Rotate(Vec2{h * 0.82f, -h * 0.42f}, tilt);
      DrawCapsule(a, b, 0.65f * s_, 0.6f * s_, Mat(look_.headwearColour, 1.0f));
    }
    if (look_.headwear == Headwear::kVisor) {
      const Vec2 a = c + Rotate(Vec2{-h * 0.1f, -h * 0.12f}, tilt);
      const Vec2 b = c + Rotate(Vec2{h * 0.95f, -h * 0.1f}, tilt);
      DrawCapsule(a, b, 0.8f * s_, 0.75f * s_, Mat(look_.trim, 1.0f, 1.0f));
    }
    if (look_.headwear == Headwear::kMask) {
      // A crest over the mask.
      const Vec2 a = c + Rotate(Vec2{h * 0.3f, -h * 0.95f}, tilt);
      const Vec2 b = c + Rotate(Vec2{-h * 0.9f, -h * 0.3f}, tilt);
      DrawCapsule(a, b, 0.7f * s_, 0.6f * s_, Mat(look_.trim, 1.0f, 0.6f));
    }
  }

  void HairOnTop(Vec2 c, float h, float tilt) {
    const Material hair = Mat(look_.hair, 1.0f, 0.5f);
    // A cap is the skull circle, 7 percent larger and moved back and up by lift, cut by a slanted
    // hairline; front sets how far forward the hairline starts.
    auto cap = [&](float lift, float front) {
      // The skull's circle, kept to the back and above a slanted hairline.
      const Vec2 centre = c + Rotate(Vec2{-0.25f * h, -lift}, tilt);
      const Vec2 lineN = Rotate(Vec2{0.75f, 0.66f}, tilt);
      const Vec2 lineP = c + Rotate(Vec2{front * h, -0.3f * h}, tilt);
      const float r = h * 1.07f;
      c_->Fill(centre - Vec2{r + 1, r + 1}, centre + Vec2{r + 1, r + 1}, hair, Rim(),
               [&](Vec2 p, Surface* s) {
                 const float dc = Ellipse(p, centre, r, r, 0.0f, s);
                 const float dl = Dot(p - lineP, lineN);
                 // The max of the two distances keeps only points inside the circle and behind the
                 // hairline.
                 return std::max(dc, dl);
               });
    };
    switch (look_.hairStyle) {
      case HairStyle::kBald: break;
      case HairStyle::kShort:
      case HairStyle::kLong:
      case HairStyle::kPonytail:
      case HairStyle::kDreadlocks: cap(0.12f * h, 0.15f); break;
      case HairStyle::kAfro: cap(0.3f * h, 0.3f); break;
      case HairStyle::kSpiky:
        cap(0.15f * h, 0.2f);
        for (int i = 0; i < 5; ++i) {
          // Five spikes fan from angle −2.6 to −0.92 in steps of 0.42; each tip's angle is 0.25
          // less than its root's.
          const float a = -2.6f + 0.42f * static_cast<float>(i);
          const Vec2 root = c + Rotate(Vec2{std::cos(a) * h * 0.7f, std::sin(a) * h * 0.7f}, tilt);
          const Vec2 tip = c + Rotate(Vec2{std::cos(a - 0.25f) * h * 1.75f, std::sin(a - 0.25f) * h * 1.75f}, tilt);
          DrawCapsule(root, tip, 1.3f * s_, 0.2f * s_, hair);
        }
        break;
      case HairStyle::kMohawk:
        // The mohawk draws no cap, so the sides of the head stay bare, and its spikes point
        // straight out from the centre.
        for (int i = 0; i < 5; ++i) {
          const float a = -2.5f + 0.38f * static_cast<float>(i);
          const Vec2 root = c + Rotate(Vec2{std::cos(a) * h * 0.8f, std::sin(a) * h * 0.8f}, tilt);
          const Vec2 tip = c + Rotate(Vec2{std::cos(a) * h * 1.7f, std::sin(a) * h * 1.7f}, tilt);
          DrawCapsule(root, tip, 1.0f * s_, 0.45f * s_, hair);
        }
        break;
      case HairStyle::kBuns:
        cap(0.1f * h, 0.2f);
        DrawEllipse(c + Rotate(Vec2{-0.6f * h, -0.95f * h}, tilt), h * 0.5f, h * 0.5f, 0.0f, hair);
        DrawEllipse(c + Rotate(Vec2{-1.0f * h, -0.2f * h}, tilt), h * 0.5f, h * 0.5f, 0.0f, hair);
        break;
      case HairStyle::kTopknot:
        cap(0.05f * h, 0.1f);
        DrawEllipse(c + Rotate(Vec2{-0.3f * h, -1.15f * h}, tilt), h * 0.42f, h * 0.36f, 0.0f, hair);
        break;
      case HairStyle::kPompadour:
        cap(0.15f * h, 0.25f);
        DrawEllipse(c + Rotate(Vec2{0.25f * h, -0.95f * h}, tilt), h * 0.85f, h * 0.45f, -0.2f, hair);
        break;
    }
  }

  const FighterLook& look_;
  const FighterPose& pose_;
  Rig rig_;
  float s_;
  // Paint sets this; the part methods need it set before they run.
  FineCanvas* c_ = nullptr;
};

// ---- Full-size finishing ----------------------------------------------------

ArtImage Reduce(const FineCanvas& fine) {
  ArtImage out(kFrameSize, kFrameSize);
  for (int y = 0; y < kFrameSize; ++y) {
    for (int x = 0; x < kFrameSize; ++x) {
      Colour sum;
      int count = 0;
      for (int sy = 0; sy < kFine; ++sy) {
        for (int sx = 0; sx < kFine; ++sx) {
          if (!fine.On(x * kFine + sx, y * kFine + sy)) continue;
          sum = sum + fine.At(x * kFine + sx, y * kFine + sy);
          ++count;
        }
      }
      // A pixel turns opaque only when at least half of its 16 sub-pixels (8) were painted, and
      // takes the mean colour of those; 7 painted sub-pixels leave it transparent.
      if (count * 2 >= kFine * kFine) out.Set(x, y, ToRgb8(sum * (1.0f / static_cast<float>(count))));
    }
  }
  return out;
}

// Counts opaque edge neighbours; pixels outside the image count as transparent.
int SolidNeighbours(const ArtImage& image, int x, int y) {
  return image.Opaque(x - 1, y) + image.Opaque(x + 1, y) + image.Opaque(x, y - 1) + image.Opaque(x, y + 1);
}

// Cleans the reduced silhouette: drops one-pixel spurs and fills one-pixel
// notches, which would otherwise show as ragged outline pixels.
void Tidy(ArtImage* image) {
  // Reading from a copy makes the pass order-free: a pixel cleared or filled here does not change
  // its neighbours' counts.
  const ArtImage src = *image;
  for (int y = 0; y < src.Height(); ++y) {
    for (int x = 0; x < src.Width(); ++x) {
      const int n = SolidNeighbours(src, x, y);
      // An opaque pixel with at most one opaque neighbour, including a lone pixel, is removed.
      if (src.Opaque(x, y) && n <= 1) image->Clear(x, y);
      if (!src.Opaque(x, y) && n >= 3) {
        // Take the colour of a solid neighbour.
        const int dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1};
        // Neighbours are tried left, right, up, down; the first opaque one gives the colour.
        for (int k = 0; k < 4; ++k) {
          if (src.Opaque(x + dx[k], y + dy[k])) {
            image->Set(x, y, src.Get(x + dx[k], y + dy[k]));
            break;
          }
        }
      }
    }
  }
}

// Darkens the silhouette's edge pixels into a outline.
void Outline(ArtImage* image) {
  ArtImage src = *image;
  for (int y = 0; y < src.Height(); ++y) {
    for (int x = 0; x < src.Width(); ++x) {
      if (!src.Opaque(x, y)) continue;
      // Only pixels with all four neighbours opaque are interior; every other opaque pixel,
      // including one on the frame border, becomes outline.
      if (src.Opaque(x - 1, y) && src.Opaque(x + 1, y) && src.Opaque(x, y - 1) && src.Opaque(x, y + 1)) {
        continue;
      }
      const Colour c = FromRgb8(src.Get(x, y));
      // The outline keeps a trace of the part's colour: 30 percent of it, mixed halfway with a
      // fixed dark tone.
      image->Set(x, y, ToRgb8(Mix(c * 0.3f, Hex(0x140c20), 0.5f)));
    }
  }
}

void Dot(ArtImage* image, float x, float y, Rgb8 c) {
  const int px = static_cast<int>(std::floor(x));
  const int py = static_cast<int>(std::floor(y));
  // Only pixels that are already opaque are marked, so face dots never land outside the
  // silhouette.
  if (image->Opaque(px, py)) image->Set(px, py, c);
}

void Face(ArtImage* image, const FighterLook& look, const FighterPose& pose, const Rig& rig) {
  const float h = HeadRadius(look) * look.scale;
  const float tilt = pose.headTilt * 0.6f + pose.lean * 0.3f;
  // The eye sits half a head radius forward of the head centre and slightly above it, on the same
  // tilt Head uses.
  const Vec2 eye = rig.head + Rotate(Vec2{h * 0.5f, -h * 0.08f}, tilt);
  const bool masked = look.headwear == Headwear::kHood || look.headwear == Headwear::kMask;
  // A visor gets one light dot and no other face marks.
  if (look.headwear == Headwear::kVisor) {
    Dot(image, eye.x, eye.y, ToRgb8(Hex(0xf0ffff)));
    return;
  }
  const Rgb8 dark = ToRgb8(look.eyes);
  // Hood and mask add a light dot one pixel left of the eye.
  if (masked) Dot(image, eye.x - 1.0f, eye.y, ToRgb8(Hex(0xf4f0e8)));
  // Calm and fierce draw one dark eye pixel; hurt adds a second one up and to the left; dazed
  // draws a light eye with a dark pixel to its left.
  switch (pose.face) {
    case FaceLook::kCalm:
    case FaceLook::kFierce: Dot(image, eye.x, eye.y, dark); break;
    case FaceLook::kHurt:
      Dot(image, eye.x, eye.y, dark);
      Dot(image, eye.x - 1.0f, eye.y - 1.0f, dark);
      break;
    case FaceLook::kDazed:
      Dot(image, eye.x, eye.y, ToRgb8(Hex(0xf4f0e8)));
      Dot(image, eye.x - 1.0f, eye.y, dark);
      break;
  }
  // A fierce face without hood or mask gets a brow pixel up and left of the eye, in hair colour at
  // half brightness.
  if (pose.face == FaceLook::kFierce && !masked) {
    Dot(image, eye.x - 1.0f, eye.y - 1.0f, ToRgb8(look.hair * 0.5f));
  }
  // Hurt and dazed faces get a mouth pixel, except under a face cloth or a beard.
  if (pose.face == FaceLook::kHurt || pose.face == FaceLook::kDazed) {
    const Vec2 mouth = rig.head + Rotate(Vec2{h * 0.75f, h * 0.62f}, tilt);
    if (look.headwear != Headwear::kFaceCloth && !look.beard) Dot(image, mouth.x, mouth.y, ToRgb8(Hex(0x401018)));
  }
}

void Star(ArtImage* image, int x, int y) {
  const Rgb8 rim = ToRgb8(Hex(0x7a3a00));
  const Rgb8 gold = ToRgb8(Hex(0xffd640));
  const int plus[5][2] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (auto [dx, dy] : plus) {
    for (int ox = -1; ox <= 1; ++ox) {
      for (int oy = -1; oy <= 1; ++oy) {
        // The dark border goes only on transparent pixels, so it never covers the figure, while
        // the gold plus drawn next does.
        if (!image->Opaque(x + dx + ox, y + dy + oy)) image->Set(x + dx + ox, y + dy + oy, rim);
      }
    }
  }
  for (auto [dx, dy] : plus) image->Set(x + dx, y + dy, gold);
  image->Set(x, y, ToRgb8(Hex(0xfffff0)));
}

void Stars(ArtImage* image, const FighterLook& look, const FighterPose& pose, const Rig& rig) {
  // A negative stars value means no stars.
  if (pose.stars < 0) return;
  const float h = HeadRadius(look) * look.scale;
  const Vec2 centre{24.0f, rig.head.y - h - 2.5f};
  for (int k = 0; k < 3; ++k) {
    // Three stars sit 120 degrees apart on a 4.5 by 2.6 oval centred at x 24 above the head. Each
    // step of stars turns them by 0.7 radians, and at stars 0 the first sits at the oval's lowest
    // point.
    const float a = static_cast<float>(pose.stars) * 0.7f + 1.5708f + static_cast<float>(k) * 2.0943951f;
    Star(image, static_cast<int>(std::lround(centre.x + std::cos(a) * 4.5f)),
         static_cast<int>(std::lround(centre.y + std::sin(a) * 2.6f)));
  }
}

}  // namespace

ArtImage PaintFighterFrame(const FighterLook& look, const FighterPose& pose) {
  // Each call paints into a new fine canvas, so frames share no state.
  FineCanvas fine;
  FigurePainter painter(look, pose);
  painter.Paint(&fine);
  ArtImage image = Reduce(fine);
  // Tidy runs before Outline so the outline follows the cleaned silhouette; Face and Stars come
  // after both, so their pixels are neither darkened nor removed.
  Tidy(&image);
  Outline(&image);
  Face(&image, look, pose, painter.rig());
  Stars(&image, look, pose, painter.rig());
  return image;
}
