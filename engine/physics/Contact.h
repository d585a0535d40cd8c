#pragma once
// What a contact callback receives. A Collision describes one pair of
// colliders from the receiver's side: the fields name the *other* collider.
// It is valid only during the callback; copy what you keep.
//
// Begin, stay and end come per pair of colliders, to the components of both
// objects (and of the bodies' objects when a collider sits on a child).
// Removal rule: when a collider goes away (disabled, its object deactivated
// or destroyed, its body removed), every pair it was in gets exactly one end
// (OnCollisionExit / OnTriggerExit), delivered to each side that is still
// live: at the next physics step, or at once when the collider is destroyed.
// Components of destroyed objects hear nothing.
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Collider;
class RigidBody;
class GameObject;
class Transform;

struct ContactPoint {
  Vec3 point;            // world position (midway between the two surfaces)
  Vec3 normal;           // unit, points from the other collider toward this one
  float separation = 0;  // metres; negative when penetrating
  float impulse = 0;     // normal impulse of the last step in N·s
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

struct Collision {
  GameObject* gameObject = nullptr;  // the other collider's object
  Collider* collider = nullptr;      // the other collider
  RigidBody* rigidbody = nullptr;    // the other collider's body; null when static
  Transform* transform = nullptr;    // the other body's transform, else the other collider's
  // Linear velocity of the other body minus this body's, both taken before
  // the step that found the contact (m/s). Zero on the end event.
  Vec3 relativeVelocity;
  Vec3 impulse;                        // total impulse of the step on this side (N·s)
  std::vector<ContactPoint> contacts;  // empty on the end event

  int ContactCount() const { return static_cast<int>(contacts.size()); }
  const ContactPoint& GetContact(int index) const { return contacts.at(static_cast<size_t>(index)); }
};

}  // namespace engine
