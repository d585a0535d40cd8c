/*
 * Ties a joint component to the physics world and passes its setting changes on. OnEnable
 * registers it; disabling, destroying or deleting it unregisters it. Setters store the value first
 * and then, where the simulation has to react, call JointChanged with a level: 0 for parameters, 2
 * for a rebuild, 1 for the cases between. While physics_ is null they only store.
 */
#include "engine/physics/Joint.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/detail/PhysicsImpl.h"

namespace engine {

Joint::~Joint() {
  // The physics world clears physics_ in its own destructor, so a joint that outlives it skips
  // this call.
  if (physics_) physics_->Unregister(*this);
}

void Joint::OnEnable() {
  // Find gives null for templates and for a world without physics. A physics world added later
  // registers the joints that are already active.
  if (auto* p = detail::PhysicsImpl::Find(*this)) p->Register(*this);
}

void Joint::OnDisable() {
  if (physics_) physics_->Unregister(*this);
}

void Joint::OnDestroy() {
  if (physics_) physics_->Unregister(*this);
}

void Joint::Rebuild() {
  if (physics_) physics_->JointChanged(*this, 2);
}

void Joint::ParamsChanged() {
  if (physics_) physics_->JointChanged(*this, 0);
}

bool Joint::Built() const { return state_ && state_->inWorld; }

bool Joint::Active() const { return Built(); }

void Joint::SetAnchor(Vec3 anchor) {
  if (!anchor.IsFinite()) {
    Log::Warning(Cat(TypeName(), " on ", gameObject().Path(), ": anchor must be finite; kept"));
    return;
  }
  anchor_ = anchor;
  Rebuild();
}

void Joint::SetConnectedAnchor(Vec3 anchor) {
  if (!anchor.IsFinite()) {
    Log::Warning(Cat(TypeName(), " on ", gameObject().Path(), ": connected anchor must be finite; kept"));
    return;
  }
  connectedAnchor_ = anchor;
  // In automatic mode the value is only stored. Turning that mode off rebuilds the joint, which is
  // when it starts to count.
  if (!autoConnectedAnchor_) Rebuild();
}

void Joint::SetAutoConfigureConnectedAnchor(bool on) {
  if (on == autoConnectedAnchor_) return;
  autoConnectedAnchor_ = on;
  Rebuild();
}

void Joint::SetBreakForce(float force) {
  // NaN needs its own test because NaN < 0 is false. Zero and infinity are both accepted.
  if (std::isnan(force) || force < 0) {
    Log::Warning(Cat(TypeName(), " on ", gameObject().Path(), ": break force ", force, " refused; kept ",
                     breakForce_));
    return;
  }
  breakForce_ = force;
}

void Joint::SetBreakTorque(float torque) {
  if (std::isnan(torque) || torque < 0) {
    Log::Warning(Cat(TypeName(), " on ", gameObject().Path(), ": break torque ", torque, " refused; kept ",
                     breakTorque_));
    return;
  }
  breakTorque_ = torque;
}

void Joint::SetEnableCollision(bool on) {
  if (on == enableCollision_) return;
  enableCollision_ = on;
  if (physics_) physics_->JointChanged(*this, 1);
}

void Joint::SetSolverIterations(int iterations) {
  // Negative counts become 0, the value that selects the world's setting.
  solverIterations_ = iterations < 0 ? 0 : iterations;
  if (physics_) physics_->JointChanged(*this, 1);
}

}  // namespace engine
