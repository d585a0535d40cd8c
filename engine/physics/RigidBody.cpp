/*
 * Forwards body settings, forces and pose changes to a Bullet body when one exists and keeps them
 * in members when it does not. Built() picks the path: before the build, getters answer from
 * stored values and the transform, and forces gather in the pending fields; afterwards the Bullet
 * body is read and driven directly. Setting changes are reported through BodyChanged, teleports
 * through SyncBody, and MovePosition and MoveRotation only record a target. Vector inputs pass
 * CheckFinite first, so a NaN or infinity does not reach the simulation through them.
 */
#include "engine/physics/RigidBody.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/physics/detail/PhysicsImpl.h"

namespace engine {
namespace {
using detail::FromBt;
using detail::ToBt;
}  // namespace

RigidBody::~RigidBody() {
  if (physics_) physics_->Unregister(*this);
}

void RigidBody::OnEnable() {
  // Find may return null, in which case the body stays unregistered and keeps working from its
  // stored values.
  if (auto* p = detail::PhysicsImpl::Find(*this)) p->Register(*this);
}

void RigidBody::OnDisable() {
  if (physics_) physics_->Unregister(*this);
}

void RigidBody::OnDestroy() {
  if (physics_) physics_->Unregister(*this);
}

// Being registered is not enough: the record may exist before its Bullet body does, so both
// pointers are tested before any use of record_->rb.
bool RigidBody::Built() const { return record_ && record_->rb; }

void RigidBody::PropsChanged() {
  if (physics_) physics_->BodyChanged(*this, false);
}

// Returns whether the caller may go on. warnedInput_ is shared by all inputs of this body, so only
// the first bad value is logged; later ones are refused silently.
bool RigidBody::CheckFinite(Vec3 v, const char* what) {
  if (v.IsFinite()) return true;
  if (!warnedInput_)
    Log::Warning(Cat("RigidBody on ", gameObject().Path(), ": ", what, " (", v.x, ", ", v.y, ", ", v.z,
                     ") is not finite; ignored"));
  warnedInput_ = true;
  return false;
}

void RigidBody::SetMass(float mass) {
  // NaN compares unequal even to itself, so setting NaN always gets past this early return and is
  // reported as a change.
  if (mass == mass_) return;
  mass_ = mass;
  // Cleared so that a new bad mass can be warned about again.
  warnedMass_ = false;
  PropsChanged();
}

void RigidBody::SetDrag(float drag) {
  // Negative values become 0, while NaN or infinity keeps the previous drag.
  drag_ = std::isfinite(drag) ? std::max(0.f, drag) : drag_;
  PropsChanged();
}

void RigidBody::SetAngularDrag(float angularDrag) {
  angularDrag_ = std::isfinite(angularDrag) ? std::max(0.f, angularDrag) : angularDrag_;
  PropsChanged();
}

void RigidBody::SetUseGravity(bool useGravity) {
  if (useGravity == useGravity_) return;
  useGravity_ = useGravity;
  PropsChanged();
}

void RigidBody::SetKinematic(bool kinematic) {
  if (kinematic == isKinematic_) return;
  isKinematic_ = kinematic;
  PropsChanged();
}

void RigidBody::SetConstraints(RigidbodyConstraints constraints) {
  constraints_ = constraints;
  PropsChanged();
}

void RigidBody::SetCollisionDetection(CollisionDetectionMode mode) {
  collisionDetection_ = mode;
  PropsChanged();
}

// The record's local origin is in scaled units, so it is divided by the object's scale: an offset
// of 1 under scale 2 reads as 0.5. An axis with zero scale gives 0 instead of dividing by zero.
Vec3 RigidBody::CenterOfMass() const {
  if (!Built()) return centerOfMass_;
  const btVector3 c = record_->local.getOrigin();
  const Vec3 s = transform().LossyScale();
  auto div = [](float a, float b) { return b != 0 ? a / b : 0.f; };
  return {div(c.x(), s.x), div(c.y(), s.y), 0};
}

void RigidBody::SetCenterOfMass(Vec3 localCenter) {
  if (!CheckFinite(localCenter, "centre of mass")) return;
  centerOfMass_ = localCenter;
  // An explicit centre ends automatic mode, otherwise the computed centroid would still apply.
  autoCenterOfMass_ = false;
  if (physics_) physics_->BodyChanged(*this, true);
}

void RigidBody::ResetCenterOfMass() { SetAutomaticCenterOfMass(true); }

void RigidBody::SetAutomaticCenterOfMass(bool automatic) {
  if (automatic == autoCenterOfMass_) return;
  autoCenterOfMass_ = automatic;
  if (physics_) physics_->BodyChanged(*this, true);
}

Vec3 RigidBody::WorldCenterOfMass() const {
  if (Built()) {
    Vec3 c = FromBt(record_->rb->getCenterOfMassPosition());
    // The simulation runs in the plane, so depth is taken from the transform.
    c.z = transform().Position().z;
    return c;
  }
  return transform().TransformPoint(centerOfMass_);
}

Vec3 RigidBody::Velocity() const { return Built() ? FromBt(record_->rb->getLinearVelocity()) : velocity_; }

void RigidBody::SetVelocity(Vec3 velocity) {
  if (!CheckFinite(velocity, "velocity")) return;
  velocity.z = 0;
  velocity_ = velocity;
  if (Built() && record_->dynamic) {
    // The linear factor zeroes the axes frozen by constraints, so a locked axis cannot be given
    // speed here.
    record_->rb->setLinearVelocity(ToBt(velocity) * record_->rb->getLinearFactor());
    // Bullet does not move a sleeping body, so without this the new velocity would have no effect
    // until something else woke it.
    record_->rb->activate();
  }
}

Vec3 RigidBody::AngularVelocity() const {
  return Built() ? FromBt(record_->rb->getAngularVelocity()) : angularVelocity_;
}

void RigidBody::SetAngularVelocity(Vec3 angularVelocity) {
  if (!CheckFinite(angularVelocity, "angular velocity")) return;
  angularVelocity = {0, 0, angularVelocity.z};
  angularVelocity_ = angularVelocity;
  if (Built() && record_->dynamic) {
    record_->rb->setAngularVelocity(ToBt(angularVelocity) * record_->rb->getAngularFactor());
    record_->rb->activate();
  }
}

Vec3 RigidBody::GetPointVelocity(Vec3 worldPoint) const {
  // Linear velocity plus spin times lever arm: turning at 2 rad/s, a point 3 m to the right gains
  // 6 m/s upwards.
  if (!Built()) return velocity_ + Vec3::Cross(angularVelocity_, worldPoint - transform().Position());
  const btVector3 rel = btVector3(worldPoint.x, worldPoint.y, 0) - record_->rb->getCenterOfMassPosition();
  return FromBt(record_->rb->getVelocityInLocalPoint(rel));
}

Vec3 RigidBody::Position() const {
  if (!Built()) return transform().Position();
  // Bullet places a body by its centre of mass; the inverse of the local offset leads back to the
  // object's origin.
  const btTransform t = record_->rb->getWorldTransform() * record_->local.inverse();
  return {t.getOrigin().x(), t.getOrigin().y(), record_->objectZ};
}

Quat RigidBody::Rotation() const {
  if (!Built()) return transform().Rotation();
  return FromBt(record_->rb->getWorldTransform().getRotation());
}

void RigidBody::SetPosition(Vec3 position) {
  if (!CheckFinite(position, "position")) return;
  // The transform must hold the new pose before SyncBody, which is handed only the body and no
  // position.
  transform().SetPosition(position);
  if (physics_) physics_->SyncBody(*this);
}

void RigidBody::SetRotation(Quat rotation) {
  if (!std::isfinite(rotation.x) || !std::isfinite(rotation.y) || !std::isfinite(rotation.z) ||
      !std::isfinite(rotation.w)) {
    // CheckFinite takes a vector, so NaNs are passed to force its once-only warning; the logged
    // numbers are not the caller's.
    CheckFinite({NAN, NAN, NAN}, "rotation");
    return;
  }
  transform().SetRotation(rotation);
  if (physics_) physics_->SyncBody(*this);
}

void RigidBody::MovePosition(Vec3 position) {
  if (!CheckFinite(position, "position")) return;
  movePosition_ = position;
  hasMovePosition_ = true;
  // Without a rotation target the current rotation is stored, so a move of position alone has a
  // valid orientation beside it.
  if (!hasMoveRotation_) moveRotation_ = Rotation();
}

void RigidBody::MoveRotation(Quat rotation) {
  if (!std::isfinite(rotation.x) || !std::isfinite(rotation.y) || !std::isfinite(rotation.z) ||
      !std::isfinite(rotation.w)) {
    CheckFinite({NAN, NAN, NAN}, "rotation");
    return;
  }
  moveRotation_ = rotation.Normalized();
  hasMoveRotation_ = true;
}

bool RigidBody::IsSleeping() const { return Built() && record_->dynamic && !record_->rb->isActive(); }

void RigidBody::Sleep() {
  if (Built() && record_->dynamic) {
    // Speeds are cleared first, so a body woken later starts from rest instead of resuming its old
    // motion.
    record_->rb->setLinearVelocity(btVector3(0, 0, 0));
    record_->rb->setAngularVelocity(btVector3(0, 0, 0));
    record_->rb->setActivationState(ISLAND_SLEEPING);
  }
}

void RigidBody::WakeUp() {
  // The true argument forces activation; without it Bullet ignores the call for static and
  // kinematic bodies.
  if (Built()) record_->rb->activate(true);
}

void RigidBody::AddForce(Vec3 force, ForceMode mode) { AddForceAtPosition(force, WorldCenterOfMass(), mode); }

void RigidBody::AddRelativeForce(Vec3 localForce, ForceMode mode) {
  // Checked before rotating, so the warning shows the numbers the caller passed.
  if (!CheckFinite(localForce, "force")) return;
  AddForce(Rotation() * localForce, mode);
}

void RigidBody::AddForceAtPosition(Vec3 force, Vec3 worldPosition, ForceMode mode) {
  if (!CheckFinite(force, "force") || !CheckFinite(worldPosition, "force position")) return;
  force.z = 0;
  if (!Built()) {
    // Kept until the body is built at the next step (its centre is not known yet).
    const float m = mass_ > 0 && std::isfinite(mass_) ? mass_ : 0.f;
    switch (mode) {
      case ForceMode::Force:
        pendingForce_ += force;
        break;
      case ForceMode::Acceleration:
        pendingForce_ += force * m;
        break;
      case ForceMode::Impulse:
        pendingImpulse_ += force;
        break;
      case ForceMode::VelocityChange:
        // A velocity change is stored as the impulse that produces it: 3 m/s on 2 kg is 6. A mass
        // that is not positive counts as 0 and adds nothing.
        pendingImpulse_ += force * m;
        break;
    }
    return;
  }
  detail::Record& r = *record_;
  if (!r.dynamic) return;  // static and kinematic bodies ignore forces
  btRigidBody& rb = *r.rb;
  const btVector3 rel = btVector3(worldPosition.x, worldPosition.y, 0) - rb.getCenterOfMassPosition();
  btVector3 f = ToBt(force);
  // Bullet stores the inverse mass, which is 0 for an immovable body; that case gives 0 here
  // instead of a division by zero.
  const float mass = rb.getInvMass() > 0 ? 1.f / rb.getInvMass() : 0.f;
  switch (mode) {
    case ForceMode::Force:
      rb.applyForce(f, rel);
      break;
    case ForceMode::Acceleration:
      rb.applyForce(f * mass, rel);
      break;
    case ForceMode::Impulse:
      rb.applyImpulse(f, rel);
      break;
    case ForceMode::VelocityChange:
      rb.applyImpulse(f * mass, rel);
      break;
  }
  rb.activate();
}

void RigidBody::AddTorque(Vec3 torque, ForceMode mode) {
  if (!CheckFinite(torque, "torque")) return;
  torque = {0, 0, torque.z};
  if (!Built()) {  // kept until the body is built at the next step
    switch (mode) {
      case ForceMode::Force:
        pendingTorque_ += torque;
        break;
      case ForceMode::Acceleration:
        // Kept apart from the torques because turning it into one needs the inertia, which is
        // unknown until the body is built.
        pendingAngularAcceleration_ += torque;
        break;
      case ForceMode::Impulse:
        pendingTorqueImpulse_ += torque;
        break;
      case ForceMode::VelocityChange:
        // Needs no mass or inertia, so it goes straight into the stored angular velocity.
        angularVelocity_ += torque;
        break;
    }
    return;
  }
  detail::Record& r = *record_;
  if (!r.dynamic) return;
  btRigidBody& rb = *r.rb;
  // Only turning about z matters in the plane, so the zz element of the inverse inertia is enough.
  // It is 0 when rotation cannot be changed, and the acceleration then yields no torque.
  const float invI = rb.getInvInertiaTensorWorld()[2][2];
  const float izz = invI > 0 ? 1.f / invI : 0.f;
  const btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force:
      rb.applyTorque(t);
      break;
    case ForceMode::Acceleration:
      rb.applyTorque(t * izz);
      break;
    case ForceMode::Impulse:
      rb.applyTorqueImpulse(t);
      break;
    case ForceMode::VelocityChange:
      // The angular factor is applied by hand because setAngularVelocity does not apply it.
      rb.setAngularVelocity(rb.getAngularVelocity() + t * rb.getAngularFactor());
      break;
  }
  rb.activate();
}

void RigidBody::AddRelativeTorque(Vec3 localTorque, ForceMode mode) {
  if (!CheckFinite(localTorque, "torque")) return;
  AddTorque(Rotation() * localTorque, mode);
}

void RigidBody::AddExplosionForce(float force, Vec3 center, float radius, float upwardsModifier,
                                  ForceMode mode) {
  if (!std::isfinite(force) || !std::isfinite(radius) || !std::isfinite(upwardsModifier) ||
      !CheckFinite(center, "explosion centre")) {
    CheckFinite({NAN, NAN, NAN}, "explosion");
    return;
  }
  const Vec3 body = WorldCenterOfMass();
  // Distance to the nearest point of the body's bounds in the plane.
  Vec3 nearest = body;
  if (Built()) {
    btVector3 lo, hi;
    record_->rb->getAabb(lo, hi);
    // Clamping the centre into the bounds gives the nearest point: with x bounds 2 to 4, a centre
    // at 0 yields 2. A centre within the bounds yields itself, so the distance is 0 and the force
    // is full.
    nearest = {std::clamp(center.x, lo.x(), hi.x()), std::clamp(center.y, lo.y(), hi.y()), 0};
  }
  const float distance = Vec2::Distance(nearest.xy(), center.xy());
  float scale = 1.f;
  if (radius > 0) {
    if (distance >= radius) return;
    // With radius 10 and distance 4 the scale is 0.6, so a force of 50 pushes with 30.
    scale = 1.f - distance / radius;
  }
  // Lowering the origin tilts the push upwards: centre (0, 0), modifier 4 and a body at (3, 0)
  // give the direction (0.6, 0.8).
  const Vec2 from{center.x, center.y - upwardsModifier};
  Vec2 dir = (body.xy() - from).Normalized();
  // A body exactly on the shifted centre has no direction away from it, so it is pushed straight
  // up.
  if (dir.SqrLength() == 0) dir = {0, 1};
  AddForce(Vec3{dir.x, dir.y, 0} * (force * scale), mode);
}

// Values go through the setters, so loaded data meets the same checks as game code. The centre is
// read from its stored field, not from the simulated one. Its setter turns automatic mode off, so
// the flag must follow it to restore a source that was automatic.
void RigidBody::Describe(FieldTable<RigidBody>& t) {
  t.Property("mass", &RigidBody::Mass, &RigidBody::SetMass)
      .Property("drag", &RigidBody::Drag, &RigidBody::SetDrag)
      .Property("angularDrag", &RigidBody::AngularDrag, &RigidBody::SetAngularDrag)
      .Property("useGravity", &RigidBody::UseGravity, &RigidBody::SetUseGravity)
      .Property("isKinematic", &RigidBody::IsKinematic, &RigidBody::SetKinematic)
      .Property("interpolation", &RigidBody::Interpolation, &RigidBody::SetInterpolation)
      .Property("constraints", &RigidBody::Constraints, &RigidBody::SetConstraints)
      .Property("collisionDetectionMode", &RigidBody::CollisionDetection, &RigidBody::SetCollisionDetection)
      // Copies take the set value and then whether it is automatic.
      .Property("centerOfMass", &RigidBody::CenterOfMassField, &RigidBody::SetCenterOfMass)
      .Property("automaticCenterOfMass", &RigidBody::AutomaticCenterOfMass,
                &RigidBody::SetAutomaticCenterOfMass);
}

}  // namespace engine

TW_REGISTER_COMPONENT_AS(engine::RigidBody, "RigidBody")
