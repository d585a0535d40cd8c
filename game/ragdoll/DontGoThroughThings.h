#pragma once
// Keeps a fast small body from passing through thin colliders between two
// physics steps: when it moved farther than its smallest half-extent, a ray
// along the move finds what it skipped and puts it back just in front, with
// its velocity along the move taken away.
//
// Scene fields (content keys): "layerMask", "skinWidth".
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {
class RigidBody;
}

class DontGoThroughThings : public engine::Component {
 public:
  std::uint32_t layerMask = engine::layers::kDefaultRaycast;
  float skinWidth = 0.1f;  // fraction of the extent kept as a gap
  float minimumExtent = 0, partialExtent = 0, sqrMinimumExtent = 0;
  engine::Vec3 previousPosition;
  engine::RigidBody* myRigidbody = nullptr;

  static void Describe(engine::FieldTable<DontGoThroughThings>& t);

  void Awake() override;
  void FixedUpdate() override;

 private:
  void MeasureExtent();
};
