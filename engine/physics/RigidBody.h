#pragma once
// A rigid body moved by the physics world. Its colliders are those on its
// object and on children without a body of their own. By default it moves in
// the x-y plane and turns about z (position z and rotation about x and y are
// always frozen). Poses are written back to the object's transform after
// every step; moving the transform from game code teleports the body (its
// velocity is kept). A kinematic body follows its transform (or MovePosition)
// and pushes dynamic bodies with the velocity of that motion.
//
// Values set before the body exists in the simulation (right after
// AddComponent) are kept and applied when it is built at the next step.
// Bad input is refused with a warning: a mass that is not positive makes the
// body static; NaN or infinite vectors are ignored.
#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

namespace detail {
struct PhysicsImpl;
struct Record;
}  // namespace detail

class RigidBody : public Component {
 public:
  ~RigidBody() override;

  // kg; default 1. Zero, negative or NaN: the body is static (warning).
  float Mass() const { return mass_; }
  void SetMass(float mass);
  // Linear and angular damping per second (>= 0).
  float Drag() const { return drag_; }
  void SetDrag(float drag);
  float AngularDrag() const { return angularDrag_; }
  void SetAngularDrag(float angularDrag);
  bool UseGravity() const { return useGravity_; }
  void SetUseGravity(bool useGravity);
  bool IsKinematic() const { return isKinematic_; }
  void SetKinematic(bool kinematic);
  RigidbodyInterpolation Interpolation() const { return interpolation_; }
  void SetInterpolation(RigidbodyInterpolation interpolation) { interpolation_ = interpolation; }
  RigidbodyConstraints Constraints() const { return constraints_; }
  void SetConstraints(RigidbodyConstraints constraints);
  CollisionDetectionMode CollisionDetection() const { return collisionDetection_; }
  void SetCollisionDetection(CollisionDetectionMode mode);

  // Centre of mass in the object's local units. Until set it is computed from
  // the colliders (area-weighted centroid).
  Vec3 CenterOfMass() const;
  void SetCenterOfMass(Vec3 localCenter);
  void ResetCenterOfMass();
  bool AutomaticCenterOfMass() const { return autoCenterOfMass_; }
  void SetAutomaticCenterOfMass(bool automatic);
  Vec3 WorldCenterOfMass() const;

  // m/s and rad/s (world). z of the velocity and x, y of the angular velocity
  // are always zero.
  Vec3 Velocity() const;
  void SetVelocity(Vec3 velocity);
  Vec3 AngularVelocity() const;
  void SetAngularVelocity(Vec3 angularVelocity);
  // Velocity of a world point moving with the body.
  Vec3 GetPointVelocity(Vec3 worldPoint) const;

  // Pose of the body's object as simulated (z is the transform's).
  Vec3 Position() const;
  Quat Rotation() const;
  // Places the body at once (a teleport; velocity kept) and its transform with it.
  void SetPosition(Vec3 position);
  void SetRotation(Quat rotation);
  // Kinematic: moves there during the next step (pushing what it meets).
  // Dynamic: placed there at once, like a teleport.
  void MovePosition(Vec3 position);
  void MoveRotation(Quat rotation);

  bool IsSleeping() const;
  void Sleep();
  void WakeUp();

  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(Vec3 localForce, ForceMode mode = ForceMode::Force);
  void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(Vec3 localTorque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(Vec3 force, Vec3 worldPosition, ForceMode mode = ForceMode::Force);
  // Push away from `center`, falling off linearly to zero at `radius` (0 means
  // no fall-off), measured to the nearest point of the body's bounds. The
  // direction is taken from the centre shifted down by `upwardsModifier`.
  void AddExplosionForce(float force, Vec3 center, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);

  static void Describe(FieldTable<RigidBody>& t);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend struct detail::PhysicsImpl;
  friend class PhysicsWorld;
  bool CheckFinite(Vec3 v, const char* what);
  void PropsChanged();
  bool Built() const;
  Vec3 CenterOfMassField() const { return centerOfMass_; }

  detail::PhysicsImpl* physics_ = nullptr;
  detail::Record* record_ = nullptr;
  float mass_ = 1.f;
  float drag_ = 0.f;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  bool autoCenterOfMass_ = true;
  bool warnedMass_ = false;
  bool warnedInput_ = false;
  RigidbodyInterpolation interpolation_ = RigidbodyInterpolation::None;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::Planar;
  CollisionDetectionMode collisionDetection_ = CollisionDetectionMode::Discrete;
  Vec3 centerOfMass_{};
  // State kept until the body is built.
  Vec3 velocity_{};
  Vec3 angularVelocity_{};
  Vec3 pendingForce_{}, pendingImpulse_{}, pendingTorque_{}, pendingTorqueImpulse_{},
      pendingAngularAcceleration_{};
  // Kinematic move target for the next step.
  bool hasMovePosition_ = false;
  bool hasMoveRotation_ = false;
  Vec3 movePosition_{};
  Quat moveRotation_{};
};

}  // namespace engine
