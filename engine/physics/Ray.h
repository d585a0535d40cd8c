#pragma once
// A ray and what a ray cast reports. Rays are true 3D rays; every collider
// lies in the slab z in [-depth/2, depth/2] around the x-y plane, so a ray
// along z from a camera picks what is under a screen point.
#include "engine/core/Math.h"

namespace engine {

class Collider;
class RigidBody;
class Transform;
class GameObject;

struct Ray {
  Vec3 origin;
  Vec3 direction;  // need not be unit length; casts normalize it
  Vec3 GetPoint(float distance) const { return origin + direction.Normalized() * distance; }
};

struct RaycastHit {
  Collider* collider = nullptr;
  RigidBody* rigidbody = nullptr;  // the collider's body; null for static colliders
  Transform* transform = nullptr;  // the body's transform, else the collider's
  Vec3 point;                      // world hit point
  Vec3 normal;                     // surface normal at the hit, unit length
  float distance = 0;              // metres from the ray origin
};

}  // namespace engine
