/*
 * Overwrites the body's angular velocity at each physics step, so drag or a collision cannot slow
 * the spin for long; a missing or kinematic body is skipped.
 */
#include "game/vehicles/VelocityAngle.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/physics/RigidBody.h"

void VelocityAngle::Describe(engine::FieldTable<VelocityAngle>& t) {
  t.Field("_velocity", &VelocityAngle::_velocity);
}

void VelocityAngle::Awake() { _rigidbody = gameObject().GetComponent<engine::RigidBody>(); }

void VelocityAngle::FixedUpdate() {
  if (_rigidbody && !_rigidbody->IsKinematic()) _rigidbody->SetAngularVelocity({0, 0, _velocity});
}

TW_REGISTER_COMPONENT(VelocityAngle)
