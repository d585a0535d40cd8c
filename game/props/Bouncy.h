#pragma once
// A bouncer: whatever hits it is pushed away from the bouncer's centre,
// through the first contact point, with a push that fades over
// `_BounceFrames` physics steps. Disabling or destroying the bouncer stops
// its pushes.
//
// Scene fields (content keys): "_BounceForce", "_ForceMode" (0 force,
// 1 impulse, 2 velocity change, 5 acceleration), "_BounceFrames".
#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {
struct Collision;
}

class Bouncy : public engine::Component {
 public:
  float BounceForce_ = 3000;
  engine::ForceMode ForceMode_ = engine::ForceMode::Force;
  int BounceFrames_ = 5;

  static void Describe(engine::FieldTable<Bouncy>& t);

  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnDisable() override;
};
