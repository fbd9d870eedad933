/*
 * Wraps the scene engine's hit tests as commands. Each command converts the object number and its
 * doubles into ints, floats and vectors, then asks the engine held in the engine settings. In
 * debug mode it also draws the tested sphere, box or ray, coloured by the outcome, before
 * answering.
 */
#include "scene3d/collision_commands.h"

#include "core/basic_number.h"
#include "core/engine_settings.h"
#include "scene3d/zuvazede3z.h"

namespace {

constexpr int32_t kRed = 0x0000FF;
constexpr int32_t kGreen = 0x00FF00;
constexpr int32_t kYellow = 0x00FFFF;
constexpr float kMissedRayLength = 1000.0f;

Zuvazede3Z* EngineFor(double object, int32_t* n) {
  *n = ToInt32(object);
  // A number that IsObjectNumber rejects yields no engine, and the command then answers 0 without
  // testing anything.
  return IsObjectNumber(*n) ? engineSettings.scene3d : nullptr;
}

Vec3 PointOf(double x, double y, double z) { return {ToFloat(x), ToFloat(y), ToFloat(z)}; }

bool Debugging() { return engineSettings.debugMode != 0; }

}  // namespace

double OBJECTHITSSPHERE(double object, double frame, double radius, double x, double y, double z) {
  int32_t n = 0;
  Zuvazede3Z* scene = EngineFor(object, &n);
  if (!scene) return 0.0;
  const Vec3 centre = PointOf(x, y, z);
  const bool hit = scene->ObjectHitsSphere(n, ToInt32(frame), ToFloat(radius), centre);
  // A hit is drawn in kRed with weight 5; a miss in kGreen with weight 1.
  if (Debugging()) scene->DrawDebugSphere(centre, ToFloat(radius), hit ? kRed : kGreen, hit ? 5 : 1);
  return FromFlag(hit);
}

double OBJECTHITSBOX(double object, double frame, double x, double y, double z, double width,
                     double height, double depth) {
  int32_t n = 0;
  Zuvazede3Z* scene = EngineFor(object, &n);
  if (!scene) return 0.0;
  const Vec3 centre = PointOf(x, y, z);
  // The command takes full sizes, but the engine takes half extents along the three axes, so a
  // width of 4 becomes a1 = (2, 0, 0).
  const Vec3 a1{ToFloat(width / 2), 0.0f, 0.0f};
  const Vec3 a2{0.0f, ToFloat(height / 2), 0.0f};
  const Vec3 a3{0.0f, 0.0f, ToFloat(depth / 2)};
  const bool hit = scene->ObjectHitsBox(n, ToInt32(frame), centre, a1, a2, a3);
  if (Debugging()) scene->DrawDebugBox(centre, a1, a2, a3, hit ? kRed : kGreen, hit ? 5 : 1);
  return FromFlag(hit);
}

double OBJECTRAYHIT(double object, double frame, double x, double y, double z, double dx, double dy,
                    double dz) {
  int32_t n = 0;
  Zuvazede3Z* scene = EngineFor(object, &n);
  if (!scene) return 0.0;
  const Vec3 start = PointOf(x, y, z);
  const Vec3 direction = PointOf(dx, dy, dz);
  const float distance = scene->ObjectRayDistance(n, ToInt32(frame), start, direction);
  if (Debugging()) {
    // The line runs along the unit direction to the hit, or 1000 units.
    const Vec3 end = start + UnitOrZero(direction) * (distance != 0.0f ? distance : kMissedRayLength);
    // A positive distance (hit in front) draws kGreen, a negative one (hit behind) draws kYellow,
    // and 0 (no hit) draws kRed.
    const int32_t colour = distance > 0.0f ? kGreen : distance < 0.0f ? kYellow : kRed;
    scene->DrawLine3D(start, end, colour, distance != 0.0f ? 5.0f : 1.0f);
  }
  return distance;
}
