/*
 * Implements the quaternion conversions and blending, plus the shortest angle difference. Euler
 * and EulerAngles must agree on the same rotation order, so a change to one needs the matching
 * change in the other.
 */
#include "engine/core/Math.h"

namespace engine {

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
  Vec3 n = axis.Normalized();
  // Quaternions store half the angle: 90 degrees about z gives (0, 0, 0.707, 0.707).
  float half = degrees * kDeg2Rad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::Euler(Vec3 d) {
  // Z first, then X, then Y: q = qy * qx * qz.
  Quat qx = AngleAxis(d.x, {1, 0, 0});
  Quat qy = AngleAxis(d.y, {0, 1, 0});
  Quat qz = AngleAxis(d.z, {0, 0, 1});
  return qy * qx * qz;
}

Quat Quat::Normalized() const {
  float l = std::sqrt(x * x + y * y + z * z + w * w);
  if (l < 1e-12f) return {};
  return {x / l, y / l, z / l, w / l};
}

Quat Quat::Slerp(Quat a, Quat b, float t) {
  float cosom = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and -q are the same rotation; flipping b takes the shorter way round.
  if (cosom < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    cosom = -cosom;
  }
  float k0, k1;
  // Nearly equal rotations make sinom approach zero, so blend linearly instead of dividing by it.
  if (cosom > 0.9995f) {
    k0 = 1 - t;
    k1 = t;
  } else {
    float omega = std::acos(cosom);
    float sinom = std::sin(omega);
    k0 = std::sin((1 - t) * omega) / sinom;
    k1 = std::sin(t * omega) / sinom;
  }
  return Quat{a.x * k0 + b.x * k1, a.y * k0 + b.y * k1, a.z * k0 + b.z * k1, a.w * k0 + b.w * k1}
      .Normalized();
}

Vec3 Quat::operator*(Vec3 v) const {
  // Needs a unit quaternion. For 90 degrees about z and v = (1, 0, 0), t is (0, 1.414, 0) and the
  // sum is (0, 1, 0).
  Vec3 u{x, y, z};
  Vec3 t = Vec3::Cross(u, v) * 2.f;
  return v + t * w + Vec3::Cross(u, t);
}

namespace {
float Wrap360(float deg) {
  float r = std::fmod(deg, 360.f);
  if (r < 0) r += 360.f;
  // A tiny negative remainder plus 360 can round to exactly 360, which must become 0.
  if (r >= 360.f) r -= 360.f;
  return r;
}
}  // namespace

Vec3 Quat::EulerAngles() const {
  // Inverse of Euler(): q = qy * qx * qz.
  float sinx = 2.f * (w * x - y * z);
  // Rounding can push this just past 1, where asin returns NaN.
  sinx = math::Clamp(sinx, -1.f, 1.f);
  float ex, ey, ez;
  if (std::fabs(sinx) > 0.99999f) {
    // With x at ±90, y and z turn about the same axis, so y takes it all: Euler(90, 30, 10) reads
    // back as (90, 20, 0).
    ex = std::copysign(90.f, sinx);
    ey = std::atan2(2.f * (x * z - w * y), 1.f - 2.f * (y * y + z * z)) * kRad2Deg * -1.f;
    ez = 0;
  } else {
    ex = std::asin(sinx) * kRad2Deg;
    ey = std::atan2(2.f * (x * z + w * y), 1.f - 2.f * (x * x + y * y)) * kRad2Deg;
    ez = std::atan2(2.f * (x * y + w * z), 1.f - 2.f * (x * x + z * z)) * kRad2Deg;
  }
  return {Wrap360(ex), Wrap360(ey), Wrap360(ez)};
}

float Quat::AngleZ() const {
  // Angle of the rotated x axis in the x-y plane.
  Vec3 r = (*this) * Vec3{1, 0, 0};
  return std::atan2(r.y, r.x) * kRad2Deg;
}

namespace math {
float DeltaAngle(float current, float target) {
  // From 350 to 10: -340 wraps to 20. From 10 to 350: 340 becomes -20. Exactly half a turn stays
  // +180.
  float d = Repeat(target - current, 360.f);
  if (d > 180.f) d -= 360.f;
  return d;
}
}  // namespace math

}  // namespace engine
