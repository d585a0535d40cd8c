/*
 * Drives a wheel through its hinge motor and throws dust where it touches the ground. SetMotor may
 * come before Start, so both call TakeParts to find the body, hinge and collider. After that the
 * joint does the turning, and OnCollisionStay reads the spin and speed back from the body. A
 * Torque_ of 0 or less turns off both motor and dust.
 */
#include "game/vehicles/VehicalWheel.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Contact.h"
#include "engine/physics/RigidBody.h"
#include "game/ragdoll/Ground.h"
#include "game/ragdoll/ParticlesManager.h"
#include "game/ragdoll/RandomAudio.h"

namespace {

constexpr float kDegreesPerSpeed = 60;    // motor target per unit of the vehicle's speed
constexpr float kMaxRollingRatio = 1.5f;  // faster spin than this (per ground speed) is wheel-spin: no dust
constexpr float kDustDivisor = 20;

// The Ground may sit on the object that was hit or on the one that owns its rigid body.
bool IsGround(const engine::Collision& c) {
  if (c.gameObject && c.gameObject->GetComponent<Ground>()) return true;
  return c.rigidbody && c.rigidbody->gameObject().GetComponent<Ground>();
}

}  // namespace

void VehicalWheel::Describe(engine::FieldTable<VehicalWheel>& t) {
  DescribePart(t);
  t.Field("_Torque", &VehicalWheel::Torque_).Field("_particleName", &VehicalWheel::_particleName);
}

// Fills in only the joint and collider not set yet, so repeated calls are harmless.
void VehicalWheel::TakeParts() {
  SetUpBody();
  if (!_hingeJoint) _hingeJoint = gameObject().GetComponent<engine::HingeJoint>();
  if (!_sphereCollider) _sphereCollider = gameObject().GetComponent<engine::SphereCollider>();
}

void VehicalWheel::Start() {
  TakeParts();
  VehiclePart::Start();
}

void VehicalWheel::SetMotor(float torque, float speed) {
  TakeParts();
  engine::HingeJoint* hinge = _hingeJoint.Get();
  if (Torque_ <= 0 || !hinge) return;
  engine::JointMotor motor;
  motor.force = Torque_ * torque;
  // A speed of 10 gives a target of -600; Vehicle::Update relies on this sign when it sorts the
  // wheels.
  motor.targetVelocity = -speed * kDegreesPerSpeed;
  motor.freeSpin = true;
  hinge->SetMotor(motor);
  hinge->SetUseMotor(true);
}

float VehicalWheel::AngularSpeed() const { return _rigidbody ? _rigidbody->AngularVelocity().z : 0.f; }

float VehicalWheel::MotorTarget() const {
  const engine::HingeJoint* hinge = _hingeJoint.Get();
  return hinge && hinge->UseMotor() ? hinge->Motor().targetVelocity : 0.f;
}

void VehicalWheel::OnCollisionStay(const engine::Collision& collision) {
  if (Torque_ <= 0 || collision.contacts.empty() || world().time().TimeScale() <= 0 || !_rigidbody) return;
  const float radius = _sphereCollider ? _sphereCollider->Radius() : 0.f;
  const float rim = std::fabs(_rigidbody->AngularVelocity().z * radius);
  // A wheel that does not turn slides: no dust (and no division by zero).
  if (rim <= 0) return;
  // Ground speed over rim speed, 1 when rolling without slip. A radius of 0.5 at 20 rad/s has a
  // rim speed of 10, so a body speed of 8 gives 0.8.
  const float rolling = _rigidbody->Velocity().Length() / rim;
  if (rolling > kMaxRollingRatio || !IsGround(collision)) return;
  ParticleElement* dust = ParticlesManager::Get(_particleName);
  if (!dust) return;
  // With rolling 0.8, a relative speed of 8.6 and a mass of 2, this is 0.2 * (8 + 2) / 20 = 0.1.
  const float amount =
      (1 - rolling) * (std::trunc(collision.relativeVelocity.Length()) + _rigidbody->Mass()) / kDustDivisor;
  dust->Emit(collision.contacts.front().point, amount);
}

TW_REGISTER_COMPONENT(VehicalWheel)
