#pragma once
// Keeps its rigid body spinning about z at a fixed rate (rad/s), every
// physics step: saw blades, propellers, rotor rings.
//
// Scene fields (content keys): "_velocity".
#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"

namespace engine {
class RigidBody;
}

class VelocityAngle : public engine::Component {
 public:
  float _velocity = 0;
  engine::RigidBody* _rigidbody = nullptr;

  static void Describe(engine::FieldTable<VelocityAngle>& t);
  void Awake() override;
  void FixedUpdate() override;
};
