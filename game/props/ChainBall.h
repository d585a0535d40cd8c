#pragma once
// The ball of a chained wrecking ball: every frame its body is turned back to
// a pure turn about z, so however the chain pulls it only ever spins in the
// plane.
#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"

namespace engine {
class RigidBody;
}

class ChainBall : public engine::Component {
 public:
  static void Describe(engine::FieldTable<ChainBall>&) {}
  void Awake() override;
  void Update() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  engine::RigidBody* body_ = nullptr;
};
