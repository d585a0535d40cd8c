#pragma once
// A Bullet hinge with one extra implicit spring-damper row about the hinge
// axis. Built-in Bullet springs either cap the stiffness or go unstable at the
// stiffness and damping a ragdoll needs on ~1 kg limbs; this row is a soft
// constraint (ERP/CFM form of implicit Euler) where that is well conditioned
// and an exact explicit impulse where the spring is soft relative to the
// inertia. Angles here are counter-clockwise of B relative to A, radians.
#include <btBulletDynamicsCommon.h>

namespace engine::detail {

class SpringHinge : public btHingeConstraint {
 public:
  SpringHinge(btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB)
      : btHingeConstraint(a, b, frameA, frameB, false) {}

  // k in N·m/rad, c in N·m·s/rad, target in radians (counter-clockwise).
  void SetSpring(bool on, btScalar k, btScalar c, btScalar target) {
    springOn_ = on;
    k_ = k;
    c_ = c;
    target_ = target;
  }
  // Counter-clockwise angle of B relative to A (radians, -pi..pi).
  btScalar AngleCcw() { return -getHingeAngle(); }
  // Counter-clockwise angular velocity of B relative to A (rad/s).
  btScalar VelocityCcw() const;

  void getInfo1(btConstraintInfo1* info) override;
  void getInfo2(btConstraintInfo2* info) override;

 private:
  bool springOn_ = false;
  btScalar k_ = 0, c_ = 0, target_ = 0;
  int springRow_ = -1;
};

}  // namespace engine::detail
