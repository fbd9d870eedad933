#pragma once
// Vec3: the point and direction type of the 3D geometry, three floats.

#include <cmath>

struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

// Vectors whose squared length is at most this count as zero: they are not
// normalised and their length counts as 0.
inline constexpr double kNormaliseThreshold = 1e-7;

constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
constexpr Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
constexpr Vec3 operator*(float s, Vec3 a) { return a * s; }
constexpr bool operator==(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr float LengthSquared(Vec3 a) { return Dot(a, a); }

// The length by the normalisation rule: 0 for a vector that counts as zero.
inline float RuleLength(Vec3 a) {
  const float squared = LengthSquared(a);
  return squared > kNormaliseThreshold ? std::sqrt(squared) : 0.0f;
}

// a divided by its length, or a unchanged when it counts as zero.
inline Vec3 Normalised(Vec3 a) {
  const float length = RuleLength(a);
  return length > 0.0f ? Vec3{a.x / length, a.y / length, a.z / length} : a;
}

// a scaled to length 1 however short or long it is (its length is taken in
// double, where no float's square underflows or overflows); the zero vector
// for a zero, infinite or NaN a.
inline Vec3 UnitOrZero(Vec3 a) {
  const double length = std::sqrt(double{a.x} * a.x + double{a.y} * a.y + double{a.z} * a.z);
  if (!(length > 0.0) || !std::isfinite(length)) return {};
  return {static_cast<float>(a.x / length), static_cast<float>(a.y / length), static_cast<float>(a.z / length)};
}

inline Vec3 ToVec3(const float* xyz) { return {xyz[0], xyz[1], xyz[2]}; }
