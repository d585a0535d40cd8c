#pragma once
// A hinge about the world z axis through the anchor. The angle is the
// counter-clockwise rotation of this body relative to the connected body (or
// the world), in degrees in (-180, 180], zero when the joint was first built.
// The spring is implicit, so stiff springs on light limbs stay stable; it can
// be combined with the limits and the motor.
#include "engine/physics/Joint.h"

namespace engine {

class HingeJoint : public Joint {
 public:
  bool UseSpring() const { return useSpring_; }
  void SetUseSpring(bool on);
  JointSpring Spring() const { return spring_; }
  void SetSpring(JointSpring spring);
  bool UseMotor() const { return useMotor_; }
  void SetUseMotor(bool on);
  JointMotor Motor() const { return motor_; }
  void SetMotor(JointMotor motor);
  bool UseLimits() const { return useLimits_; }
  void SetUseLimits(bool on);
  JointLimits Limits() const { return limits_; }
  void SetLimits(JointLimits limits);

  // Degrees and degrees per second (counter-clockwise); 0 until built.
  float Angle() const;
  float Velocity() const;

  static void Describe(FieldTable<HingeJoint>& t);

 private:
  JointSpring spring_{};
  JointMotor motor_{};
  JointLimits limits_{};
  bool useSpring_ = false;
  bool useMotor_ = false;
  bool useLimits_ = false;
  bool warnedInput_ = false;
};

}  // namespace engine
