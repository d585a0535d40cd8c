/*
 * Stores a hinge's spring, motor and limit settings and reads its angle and speed back from the
 * live constraint. Setters for value structs refuse non-finite numbers and keep the old ones;
 * accepted values and switches are stored and then announced through ParamsChanged. Before the
 * joint is registered they simply wait in the fields. Angle and Velocity go the other way and need
 * a built joint.
 */
#include "engine/physics/HingeJoint.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/physics/detail/PhysicsImpl.h"
#include "engine/physics/detail/SpringHinge.h"

namespace engine {
namespace {
bool Finite(float a, float b, float c) { return std::isfinite(a) && std::isfinite(b) && std::isfinite(c); }
}  // namespace

void HingeJoint::SetUseSpring(bool on) {
  useSpring_ = on;
  ParamsChanged();
}

void HingeJoint::SetSpring(JointSpring spring) {
  if (!Finite(spring.spring, spring.damper, spring.targetPosition)) {
    // The three value setters share this flag and none resets it, so a component logs one warning
    // in all; later refusals are silent.
    if (!warnedInput_)
      Log::Warning(Cat("HingeJoint on ", gameObject().Path(), ": spring values must be finite; kept"));
    warnedInput_ = true;
    return;
  }
  spring_ = spring;
  ParamsChanged();
}

void HingeJoint::SetUseMotor(bool on) {
  useMotor_ = on;
  ParamsChanged();
}

void HingeJoint::SetMotor(JointMotor motor) {
  if (!Finite(motor.targetVelocity, motor.force, 0)) {
    if (!warnedInput_)
      Log::Warning(Cat("HingeJoint on ", gameObject().Path(), ": motor values must be finite; kept"));
    warnedInput_ = true;
    return;
  }
  motor_ = motor;
  ParamsChanged();
}

void HingeJoint::SetUseLimits(bool on) {
  useLimits_ = on;
  ParamsChanged();
}

void HingeJoint::SetLimits(JointLimits limits) {
  if (!Finite(limits.min, limits.max, limits.bounciness)) {
    if (!warnedInput_)
      Log::Warning(Cat("HingeJoint on ", gameObject().Path(), ": limits must be finite; kept"));
    warnedInput_ = true;
    return;
  }
  limits_ = limits;
  ParamsChanged();
}

float HingeJoint::Angle() const {
  if (!Built()) return 0;
  // The cast is unchecked: it relies on a hinge's state holding a SpringHinge, and Built() has
  // already ruled out a null state.
  return static_cast<detail::SpringHinge&>(*State()->constraint).AngleCcw() * kRad2Deg;
}

float HingeJoint::Velocity() const {
  if (!Built()) return 0;
  return static_cast<detail::SpringHinge&>(*State()->constraint).VelocityCcw() * kRad2Deg;
}

void HingeJoint::Describe(FieldTable<HingeJoint>& t) {
  DescribeCommon(t);
  // Going through the setters gives values from the table the same finite checks as calls from
  // code.
  t.Property("useSpring", &HingeJoint::UseSpring, &HingeJoint::SetUseSpring)
      .Property("spring", &HingeJoint::Spring, &HingeJoint::SetSpring)
      .Property("useMotor", &HingeJoint::UseMotor, &HingeJoint::SetUseMotor)
      .Property("motor", &HingeJoint::Motor, &HingeJoint::SetMotor)
      .Property("useLimits", &HingeJoint::UseLimits, &HingeJoint::SetUseLimits)
      .Property("limits", &HingeJoint::Limits, &HingeJoint::SetLimits);
}

}  // namespace engine

TW_REGISTER_COMPONENT_AS(engine::HingeJoint, "HingeJoint")
