#pragma once
// One brick of a wall. Bricks stand frozen until the figure or a vehicle
// (physics layers 8 and 9) first touches one: then every brick under the
// same parent comes loose at once (only its turns about x and y stay frozen).
//
// Scene fields: none (the brick's own RigidBody is taken when it wakes).
// A standing brick is put to sleep as soon as its body exists, so a wall
// costs the physics nothing until something reaches it (a touch wakes it).
#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"

namespace engine {
class RigidBody;
struct Collision;
}  // namespace engine

class BrickWall : public engine::Component {
 public:
  static constexpr int kFigureLayer = 8;
  static constexpr int kVehicleLayer = 9;

  engine::RigidBody* _rigi = nullptr;
  bool _isHit = false;

  static void Describe(engine::FieldTable<BrickWall>&) {}

  void Awake() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  // Lets this brick fall.
  void Loosen();

 private:
  bool slept_ = false;
};
