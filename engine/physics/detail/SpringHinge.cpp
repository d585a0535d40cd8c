/*
 * Adds a spring-damper row to a Bullet hinge, pulling the angle between the two bodies towards a
 * target. For each solve Bullet first calls getInfo1 to count the rows and then getInfo2 to fill
 * them; springRow_ carries the row's index from one to the other. The hinge's own rows come first
 * and stay untouched.
 */
#include "engine/physics/detail/SpringHinge.h"

#include <cmath>

namespace engine::detail {
namespace {
// Brings an angle into -pi..pi, so the spring takes the short way round: 1.5 pi becomes -0.5 pi.
btScalar WrapPi(btScalar a) {
  a = std::fmod(a + SIMD_PI, SIMD_2_PI);
  if (a < 0) a += SIMD_2_PI;
  return a - SIMD_PI;
}
}  // namespace

btScalar SpringHinge::VelocityCcw() const {
  btVector3 ax = getRigidBodyA().getCenterOfMassTransform().getBasis() * getAFrame().getBasis().getColumn(2);
  return ax.dot(getRigidBodyB().getAngularVelocity() - getRigidBodyA().getAngularVelocity());
}

void SpringHinge::getInfo1(btConstraintInfo1* info) {
  btHingeConstraint::getInfo1(info);
  springRow_ = -1;
  if (springOn_ && (k_ > 0 || c_ > 0)) {
    springRow_ = info->m_numConstraintRows;
    info->m_numConstraintRows++;
  }
}

void SpringHinge::getInfo2(btConstraintInfo2* info) {
  btHingeConstraint::getInfo2(info);
  if (springRow_ < 0) return;
  const btRigidBody& a = getRigidBodyA();
  const btRigidBody& b = getRigidBodyB();
  const btTransform& ta = a.getCenterOfMassTransform();
  const btTransform& tb = b.getCenterOfMassTransform();
  const btVector3 ax = ta.getBasis() * getAFrame().getBasis().getColumn(2);
  const int s = springRow_ * info->rowskip;
  // J·v = dθ/dt with θ counter-clockwise of B relative to A.
  for (int i = 0; i < 3; ++i) {
    info->m_J1angularAxis[s + i] = -ax[i];
    if (info->m_J2angularAxis) info->m_J2angularAxis[s + i] = ax[i];
  }
  const btScalar h = btScalar(1) / info->fps;
  const btScalar inv = ax.dot(a.getInvInertiaTensorWorld() * ax) * a.getAngularFactor().z() +
                       ax.dot(b.getInvInertiaTensorWorld() * ax) * b.getAngularFactor().z();
  // Also keeps the division below from running into zero.
  if (!(inv > 0)) {  // nothing can turn: leave a zero row
    info->m_constraintError[s] = 0;
    info->m_lowerLimit[s] = 0;
    info->m_upperLimit[s] = 0;
    return;
  }
  const btScalar d = 1 / inv;  // effective inertia of the row
  const btScalar e = WrapPi(-getHingeAngle(ta, tb) - target_);
  const btScalar denom = h * (h * k_ + c_);
  const btScalar cfm = d / denom;
  // At 60 steps per second with k = 10 and c = 1, denom is about 0.0194: an effective inertia of
  // 0.01 gives 0.51 and the implicit row, 0.02 gives 1.03 and the explicit impulse.
  if (cfm < btScalar(0.7)) {
    // Implicit spring-damper: converges in the solver's iterations.
    info->m_constraintError[s] = -(k_ / (h * k_ + c_)) * e;
    info->cfm[s] = cfm;
    info->m_lowerLimit[s] = -SIMD_INFINITY;
    info->m_upperLimit[s] = SIMD_INFINITY;
  } else {
    // Soft relative to the inertia: the explicit impulse is stable here.
    const btScalar wRel = ax.dot(b.getAngularVelocity() - a.getAngularVelocity());
    const btScalar impulse = -h * (k_ * e + c_ * wRel);
    info->m_constraintError[s] = 0;
    // Equal limits leave the solver no choice: it applies exactly this impulse.
    info->m_lowerLimit[s] = impulse;
    info->m_upperLimit[s] = impulse;
  }
}

}  // namespace engine::detail
