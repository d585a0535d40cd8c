#pragma once
// Value types shared by the physics components and queries. Units: metres,
// kilograms, seconds; angles in degrees where noted, radians per second for
// angular velocities.
#include <cstdint>
#include <limits>

#include "engine/core/FieldCodecFwd.h"
#include "engine/core/Math.h"

namespace engine {

// How AddForce and friends apply a vector (numbering as content authors know it).
enum class ForceMode {
  Force = 0,           // continuous force in N, acts over the next step
  Impulse = 1,         // instant impulse in N·s
  VelocityChange = 2,  // instant change of velocity in m/s, mass ignored
  Acceleration = 5,    // continuous acceleration in m/s², mass ignored
};

enum class RigidbodyInterpolation { None = 0, Interpolate = 1, Extrapolate = 2 };

// Continuous sweeps only help convex single-shape bodies (see the physics note).
enum class CollisionDetectionMode { Discrete = 0, Continuous = 1 };

// Freeze flags. The world is planar: position z and rotation about x and y are
// always frozen whatever is set here; only x, y and rotation z can be added.
enum class RigidbodyConstraints : int {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
  Planar = FreezePositionZ | FreezeRotationX | FreezeRotationY,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
  return (static_cast<int>(set) & static_cast<int>(flag)) != 0;
}

// Axis-aligned box in world space.
struct Bounds {
  Vec3 center;
  Vec3 extents;  // half size
  Vec3 Min() const { return center - extents; }
  Vec3 Max() const { return center + extents; }
  Vec3 Size() const { return extents * 2.f; }
  bool Contains(Vec3 p) const {
    Vec3 lo = Min(), hi = Max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
  }
};

// One segment of the physics debug overlay, in world space.
struct DebugLine {
  Vec3 a, b;
  Color color;
};

constexpr float kPhysicsInfinity = std::numeric_limits<float>::infinity();

// Layer masks: bit n is layer n.
namespace layers {
constexpr int kCount = 32;
constexpr std::uint32_t kAll = ~0u;
// Rays skip layer 2 ("Ignore Raycast") unless asked for it explicitly.
constexpr std::uint32_t kDefaultRaycast = ~(1u << 2);
constexpr std::uint32_t Bit(int layer) { return layer >= 0 && layer < kCount ? (1u << layer) : 0u; }
}  // namespace layers

}  // namespace engine

// The values content may give these enums.
TW_ENUM_VALUES(engine::ForceMode, 0, 1, 2, 5);
TW_ENUM_RANGE(engine::RigidbodyInterpolation, 0, 2);
TW_ENUM_RANGE(engine::CollisionDetectionMode, 0, 1);
TW_ENUM_FLAGS(engine::RigidbodyConstraints, 126);
