// Joints: building Bullet constraints from joint components, per-step motor
// updates, and break detection from the joint feedback.
#include <algorithm>
#include <cmath>

#include "engine/physics/detail/PhysicsImpl.h"
#include "engine/physics/detail/SpringHinge.h"

namespace engine::detail {
namespace {

// Keeps one JointState per registered joint and turns it into a Bullet constraint when its bodies
// are ready. Register and JointChanged mostly just set flags; PreStepJoints acts on them before
// the step by calling TryBuild, then refreshes the hinge motors. After the step, CheckBreaks reads
// the solver feedback and removes overloaded joints. The anchor frames in JointState outlive the
// constraint, so a rebuild can keep the original rest pose.
constexpr float kFixedStopErp = 0.8f;  // fixed joints sag 4x less than at Bullet's 0.2

btVector3 Flat(Vec3 v) { return btVector3(v.x, v.y, 0); }

}  // namespace

// Builds nothing yet: the new state starts dirty, and PreStepJoints builds it. Registering twice
// with the same world does nothing. The hinge flag is settled here once, and the later static
// casts to HingeJoint and SpringHinge depend on it.
void PhysicsImpl::Register(Joint& j) {
  if (j.physics_ == this) return;
  j.physics_ = this;
  auto js = std::make_unique<JointState>();
  js->joint = &j;
  js->hinge = dynamic_cast<HingeJoint*>(&j) != nullptr;
  j.state_ = js.get();
  joints.push_back(std::move(js));
  structureDirty = true;
}

void PhysicsImpl::Unregister(Joint& j) {
  if (j.physics_ != this) return;
  if (JointState* js = j.state_) {
    // Must come before the erase, which frees the JointState that the body records and the
    // constraint's feedback pointer still refer to.
    RemoveConstraint(*js);
    std::erase_if(joints, [&](const std::unique_ptr<JointState>& p) { return p.get() == js; });
  }
  j.state_ = nullptr;
  j.physics_ = nullptr;
}

void PhysicsImpl::JointChanged(Joint& j, int level) {
  JointState* js = j.state_;
  if (!js) return;
  if (level == 0) {
    // A joint outside the world needs no update, because TryBuild applies the current parameters
    // when it builds.
    if (js->inWorld) ApplyJointParams(*js);
    return;
  }
  if (level >= 2) js->recapture = true;
  js->dirty = true;
  structureDirty = true;
}

void PhysicsImpl::RemoveConstraint(JointState& js) {
  // Bullet holds a raw pointer, so the constraint leaves the world before reset frees it. The
  // captured frames are left alone for a later rebuild.
  if (js.inWorld) dw->removeConstraint(js.constraint.get());
  if (js.own) std::erase(js.own->joints, &js);
  if (js.other) std::erase(js.other->joints, &js);
  js.own = js.other = nullptr;
  js.inWorld = false;
  js.constraint.reset();
}

void PhysicsImpl::TryBuild(JointState& js) {
  Joint& j = *js.joint;
  // Cleared before the early returns, so a joint that cannot be built is not retried on each step;
  // it waits until it is marked dirty again.
  js.dirty = false;
  RemoveConstraint(js);
  if (j.IsDestroyed() || j.broken_) return;
  RigidBody* own = nullptr;
  for (auto& comp : j.gameObject().Components())
    if (auto* b = dynamic_cast<RigidBody*>(comp.get()); b && !b->IsDestroyed()) {
      own = b;
      break;
    }
  RigidBody* other = j.connectedBody.Get();
  // Recorded even if the build fails below; otherwise PreStepJoints would see a changed connection
  // on each step.
  js.builtConnected = other;
  if (!own) {
    if (!js.warnedNoBody)
      Log::Warning(Cat(j.TypeName(), " on ", j.gameObject().Path(),
                       " has no RigidBody; it joins nothing until one is added"));
    js.warnedNoBody = true;
    return;
  }
  if (other == own) {
    if (!js.warnedSelf)
      Log::Warning(Cat(j.TypeName(), " on ", j.gameObject().Path(),
                       " is connected to its own body; no joint is made"));
    js.warnedSelf = true;
    return;
  }
  Record* ro = own->record_;
  Record* rc = other ? other->record_ : nullptr;
  if (!ro || !ro->rb || !ro->inWorld) return;             // built when the body is
  if (other && (!rc || !rc->rb || !rc->inWorld)) return;  // waits for the connected body
  // Bullet's transform sits at the centre of mass; undoing local gives the object's pose. A centre
  // at x = 5 with a local offset of 1 puts the object at x = 4.
  const btTransform ownPose = ro->rb->getWorldTransform() * ro->local.inverse();
  // An ordinary rebuild reuses the old frames, so drift or a bent hinge does not become the new
  // rest pose.
  if (!js.captured || js.recapture) {
    const btVector3 pivot = Flat(j.transform().TransformPoint(j.anchor_));
    // Both frames are taken with world-aligned axes, which makes the present relative rotation the
    // zero angle. A body turned by 30 degrees stores a frame turned by -30, and the two cancel.
    js.frameOwn = ownPose.inverse() * btTransform(btQuaternion::getIdentity(), pivot);
    if (rc) {
      const btTransform otherPose = rc->rb->getWorldTransform() * rc->local.inverse();
      const Transform& ot = other->transform();
      const btVector3 p = j.autoConnectedAnchor_ ? pivot : Flat(ot.TransformPoint(j.connectedAnchor_));
      js.frameOther = otherPose.inverse() * btTransform(btQuaternion::getIdentity(), p);
      if (j.autoConnectedAnchor_)
        j.connectedAnchor_ = ot.InverseTransformPoint({pivot.x(), pivot.y(), ot.Position().z});
    } else {
      const btVector3 p = j.autoConnectedAnchor_ ? pivot : Flat(j.connectedAnchor_);
      js.frameOther = btTransform(btQuaternion::getIdentity(), p);
      if (j.autoConnectedAnchor_) j.connectedAnchor_ = {pivot.x(), pivot.y(), 0};
    }
    js.captured = true;
    js.recapture = false;
  }
  // Bullet's shared fixed body stands in for the world, so frameOther can be used as a world frame
  // without conversion.
  btRigidBody& a = rc ? *rc->rb : btTypedConstraint::getFixedBody();
  btRigidBody& b = *ro->rb;
  const btTransform frameA = rc ? rc->local.inverse() * js.frameOther : js.frameOther;
  const btTransform frameB = ro->local.inverse() * js.frameOwn;
  if (js.hinge) {
    js.constraint = std::make_unique<SpringHinge>(a, b, frameA, frameB);
  } else {
    auto fixed = std::make_unique<btFixedConstraint>(a, b, frameA, frameB);
    for (int axis = 0; axis < 6; ++axis) fixed->setParam(BT_CONSTRAINT_STOP_ERP, kFixedStopErp, axis);
    js.constraint = std::move(fixed);
  }
  // Zeroed so that forces from an earlier constraint cannot count towards breaking this one.
  // Bullet keeps the address, which stays valid because each JointState is allocated on its own.
  js.feedback = btJointFeedback{};
  js.constraint->setJointFeedback(&js.feedback);
  // -1 makes Bullet use the solver's general iteration count.
  js.constraint->setOverrideNumSolverIterations(j.solverIterations_ > 0 ? j.solverIterations_ : -1);
  ApplyJointParams(js);
  // Bullet's flag disables collisions between the linked bodies, hence the negation.
  dw->addConstraint(js.constraint.get(), !j.enableCollision_);
  js.inWorld = true;
  js.own = ro;
  js.other = rc;
  ro->joints.push_back(&js);
  if (rc) rc->joints.push_back(&js);
  a.activate(true);
  b.activate(true);
}

void PhysicsImpl::ApplyJointParams(JointState& js) {
  if (!js.hinge || !js.constraint) return;
  auto& hj = static_cast<HingeJoint&>(*js.joint);
  auto& h = static_cast<SpringHinge&>(*js.constraint);
  const JointSpring s = hj.Spring();
  h.SetSpring(hj.UseSpring(), std::max(0.f, s.spring), std::max(0.f, s.damper), s.targetPosition * kDeg2Rad);
  if (hj.UseLimits()) {
    JointLimits l = hj.Limits();
    float lo = std::clamp(std::min(l.min, l.max), -180.f, 180.f);
    float hi = std::clamp(std::max(l.min, l.max), -180.f, 180.f);
    // Bullet's hinge angle runs clockwise; a soft relaxation keeps limbs from
    // bouncing to the other limit.
    h.setLimit(-hi * kDeg2Rad, -lo * kDeg2Rad, 0.9f, 0.3f, 0.5f * math::Clamp01(l.bounciness));
  } else {
    h.setLimit(1, -1);  // low above high: no limit
  }
  const JointMotor m = hj.Motor();
  // Bullet takes a maximum impulse per step, not a force: 120 over a step of 1/60 gives 2.
  // PreStepJoints sets it again with the actual step length.
  h.enableAngularMotor(hj.UseMotor(), -m.targetVelocity * kDeg2Rad, std::max(0.f, m.force) * lastStep);
  js.constraint->getRigidBodyA().activate();
  js.constraint->getRigidBodyB().activate();
}

void PhysicsImpl::PreStepJoints(float h) {
  for (size_t i = 0; i < joints.size(); ++i) {
    JointState& js = *joints[i];
    Joint& j = *js.joint;
    if (j.IsDestroyed()) {
      RemoveConstraint(js);  // marked for destruction: out of this step already
      continue;
    }
    if (j.connectedBody.Get() != js.builtConnected) {
      js.recapture = true;
      js.dirty = true;
    }
    if (js.dirty) TryBuild(js);
    if (!js.inWorld || !js.hinge) continue;
    auto& hj = static_cast<HingeJoint&>(j);
    if (!hj.UseMotor()) continue;
    auto& hinge = static_cast<SpringHinge&>(*js.constraint);
    const JointMotor m = hj.Motor();
    const float target = m.targetVelocity * kDeg2Rad;
    bool on = true;
    // A target of zero is a brake, so free spin leaves the motor on for it.
    if (m.freeSpin && target != 0) {
      // Free spin: never brake a joint already turning faster the same way.
      const float w = hinge.VelocityCcw();
      // A positive product means the same direction. With target 2, a speed of 3 turns the motor
      // off, while -3 keeps it on to reverse the joint.
      if (w * target > 0 && std::fabs(w) > std::fabs(target)) on = false;
    }
    hinge.enableAngularMotor(on, -target, std::max(0.f, m.force) * h);
  }
}

void PhysicsImpl::CheckBreaks() {
  struct Broken {
    Ref<Joint> joint;  // callbacks may deactivate or destroy joints
    float force;
  };
  // Breaks are gathered first and handled afterwards, because callbacks may change the joints
  // vector during the walk.
  std::vector<Broken> broken;
  for (auto& up : joints) {
    JointState& js = *up;
    if (!js.inWorld) continue;
    Joint& j = *js.joint;
    // A joint with no dynamic body on either side carries no load: the
    // solver's feedback between two kinematic (posed) bodies is meaningless.
    const auto dynamic = [](const Record* r) { return r && r->rb && !r->rb->isStaticOrKinematicObject(); };
    if (!dynamic(js.own) && !dynamic(js.other)) {
      j.currentForce_ = {};
      j.currentTorque_ = {};
      continue;
    }
    const btVector3 f = js.feedback.m_appliedForceBodyB;
    const btVector3 pivot =
        js.own->rb->getCenterOfMassTransform() * (js.own->local.inverse() * js.frameOwn).getOrigin();
    const btVector3 arm = pivot - js.own->rb->getCenterOfMassPosition();
    // The feedback torque is about the centre of mass and includes the lever effect of the force.
    // With an arm of 2 along x and a force of 3 along y that part is 6 about z; subtracting it
    // leaves the torque at the anchor.
    const btVector3 tau = js.feedback.m_appliedTorqueBodyB - arm.cross(f);
    j.currentForce_ = FromBt(f);
    j.currentTorque_ = FromBt(tau);
    const float force = f.length(), torque = tau.length();
    if (force > j.breakForce_ || torque > j.breakTorque_) broken.push_back({Ref<Joint>(&j), force});
  }
  for (const Broken& b : broken) {
    Joint* j = b.joint.Get();
    // An earlier callback in this loop may already have destroyed or released this joint.
    if (!j || !j->state_ || !j->state_->inWorld) continue;
    // The constraint goes and broken_ is set before the callbacks run, so they see a released
    // joint and TryBuild refuses to make it again.
    RemoveConstraint(*j->state_);
    j->broken_ = true;
    const float force = b.force;
    world.ForEachLiveComponent(j->gameObject(), [force](Component& c) { c.OnJointBreak(force); });
    world.Destroy(j);
  }
}

JointState* PhysicsImpl::StateOf(Joint& j) { return j.state_; }

}  // namespace engine::detail
