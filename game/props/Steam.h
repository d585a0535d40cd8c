#pragma once
// A steam vent: every physics step a collider spends inside its trigger
// volume starts a new push on that collider's rigid body, `VectorForce` x
// `_SteamFoece` fading over `_BounceFrames` steps, so pushes pile up while a
// body hangs in the jet. In the menu showcase the first touch (not by the
// interface layer 5) also starts the slow-time effect.
//
// Scene fields (content keys): "_SteamFoece", "_ForceMode", "_BounceFrames",
// "VectorForce".
#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {
class Collider;
}

class Steam : public engine::Component {
 public:
  static constexpr int kInterfaceLayer = 5;

  float SteamFoece_ = 3000;
  engine::ForceMode ForceMode_ = engine::ForceMode::Force;
  int BounceFrames_ = 5;
  engine::Vec3 VectorForce{0, 1, 0};
  bool _isSlow = false;

  static void Describe(engine::FieldTable<Steam>& t);

  void OnTriggerEnter(engine::Collider& other) override { InJet(other); }
  void OnTriggerStay(engine::Collider& other) override { InJet(other); }

 private:
  void InJet(engine::Collider& other);
};
