#pragma once
// Joints between the body on this object and `connectedBody` (or the world
// when it is null). The joint acts on the RigidBody of its own object; an
// object without one gets no joint (warning) until a body appears. A joint
// connected to its own body is refused with a warning.
//
// Breaking: after every step the joint's force (N) and torque about the
// anchor (N·m) are compared with BreakForce and BreakTorque. A joint over
// either is removed, every component on its object gets OnJointBreak(force in
// N), and the joint component is destroyed (so refs to it read null). A joint
// whose body, or connected body, is destroyed disappears with it, without
// the hook.
//
// Values set right after AddComponent are picked up when the joint is built
// at the next step. The joint's rest pose (angle zero) is the relative pose of
// the two bodies when it is first built.
#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/Ref.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/RigidBody.h"

namespace engine {

namespace detail {
struct PhysicsImpl;
struct JointState;
}  // namespace detail

// Angular spring of a hinge: torque = spring·(target − angle) − damper·ω.
struct JointSpring {
  float spring = 0;          // N·m/rad
  float damper = 0;          // N·m·s/rad
  float targetPosition = 0;  // degrees, counter-clockwise
  bool operator==(const JointSpring&) const = default;
  template <typename T>
  static void Describe(T& t) {
    t.Field("spring", &JointSpring::spring)
        .Field("damper", &JointSpring::damper)
        .Field("targetPosition", &JointSpring::targetPosition);
  }
};

// Angular motor of a hinge.
struct JointMotor {
  float targetVelocity = 0;  // degrees per second, counter-clockwise
  float force = 0;           // largest torque in N·m
  bool freeSpin = false;     // only speeds up, never brakes
  bool operator==(const JointMotor&) const = default;
  template <typename T>
  static void Describe(T& t) {
    t.Field("targetVelocity", &JointMotor::targetVelocity)
        .Field("force", &JointMotor::force)
        .Field("freeSpin", &JointMotor::freeSpin);
  }
};

// Angle range of a hinge in degrees (min <= max, within [-180, 180]).
struct JointLimits {
  float min = 0;
  float max = 0;
  float bounciness = 0;  // 0 stops dead at the limit, 1 bounces back the most
  bool operator==(const JointLimits&) const = default;
  template <typename T>
  static void Describe(T& t) {
    t.Field("min", &JointLimits::min)
        .Field("max", &JointLimits::max)
        .Field("bounciness", &JointLimits::bounciness);
  }
};

class Joint : public Component {
 public:
  ~Joint() override;

  // The other body; null connects to the world. Read at every step: assigning
  // another body rebuilds the joint.
  Ref<RigidBody> connectedBody;

  // Anchor in this object's local units.
  Vec3 Anchor() const { return anchor_; }
  void SetAnchor(Vec3 anchor);
  // Anchor on the connected body (its local units; world point when connected
  // to the world). Used only when AutoConfigureConnectedAnchor is off;
  // otherwise it is computed so that both anchors meet when the joint is built.
  Vec3 ConnectedAnchor() const { return connectedAnchor_; }
  void SetConnectedAnchor(Vec3 anchor);
  bool AutoConfigureConnectedAnchor() const { return autoConnectedAnchor_; }
  void SetAutoConfigureConnectedAnchor(bool on);

  // Newtons and newton-metres; infinite (the default) never breaks. Negative
  // or NaN values are refused with a warning.
  float BreakForce() const { return breakForce_; }
  void SetBreakForce(float force);
  float BreakTorque() const { return breakTorque_; }
  void SetBreakTorque(float torque);
  // Whether the two joined bodies collide with each other (default no).
  bool EnableCollision() const { return enableCollision_; }
  void SetEnableCollision(bool on);
  // Kept for content; the solver always preprocesses.
  bool EnablePreprocessing() const { return enablePreprocessing_; }
  void SetEnablePreprocessing(bool on) { enablePreprocessing_ = on; }
  // Solver iterations for this joint (0 uses the world's setting). Default 20:
  // long chains and closed loops hold their pivots much better.
  int SolverIterations() const { return solverIterations_; }
  void SetSolverIterations(int iterations);

  // Force on this body (N) and torque about the anchor (N·m) in the last step.
  Vec3 CurrentForce() const { return currentForce_; }
  Vec3 CurrentTorque() const { return currentTorque_; }
  // False once the joint broke or was destroyed.
  bool Exists() const { return !IsDestroyed() && !broken_; }
  // True while the joint is acting in the simulation.
  bool Active() const;

  template <typename C>
  static void DescribeCommon(FieldTable<C>& t) {
    t.Field("connectedBody", &Joint::connectedBody)
        .Property("anchor", &Joint::Anchor, &Joint::SetAnchor)
        .Property("connectedAnchor", &Joint::ConnectedAnchor, &Joint::SetConnectedAnchor)
        .Property("autoConfigureConnectedAnchor", &Joint::AutoConfigureConnectedAnchor,
                  &Joint::SetAutoConfigureConnectedAnchor)
        .Property("breakForce", &Joint::BreakForce, &Joint::SetBreakForce)
        .Property("breakTorque", &Joint::BreakTorque, &Joint::SetBreakTorque)
        .Property("enableCollision", &Joint::EnableCollision, &Joint::SetEnableCollision)
        .Property("enablePreprocessing", &Joint::EnablePreprocessing, &Joint::SetEnablePreprocessing)
        .Property("solverIterations", &Joint::SolverIterations, &Joint::SetSolverIterations);
  }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  // Frame-affecting change: rebuild at the next step.
  void Rebuild();
  // Parameter change that the live joint can take as it is.
  void ParamsChanged();
  bool Built() const;
  detail::JointState* State() const { return state_; }

 private:
  friend struct detail::PhysicsImpl;
  friend class PhysicsWorld;
  detail::PhysicsImpl* physics_ = nullptr;
  detail::JointState* state_ = nullptr;  // owned by the physics world
  Vec3 anchor_{};
  Vec3 connectedAnchor_{};
  Vec3 currentForce_{}, currentTorque_{};
  float breakForce_ = kPhysicsInfinity;
  float breakTorque_ = kPhysicsInfinity;
  int solverIterations_ = 20;
  bool autoConnectedAnchor_ = true;
  bool enableCollision_ = false;
  bool enablePreprocessing_ = true;
  bool broken_ = false;
};

}  // namespace engine
