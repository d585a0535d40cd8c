#pragma once
// A speed booster: every collider of an intact vehicle part that enters its
// trigger gives the vehicle's push body a forward push of (`_force`, 0, 0)
// fading over 10 physics steps (pushes of several colliders overlap). A
// booster with waypoints rides a loop between them: its move tween runs to
// the next waypoint and, when it finishes, LoopMove picks the next one
// (after the last it jumps back to the first).
//
// Scene fields (content keys): "_force" (N), "transforms" (waypoints, local
// positions under the booster's parent), "_TransMove" (the booster's
// TweenPosition; its finish is wired to LoopMove when the booster starts).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/Math.h"

namespace engine {
class Collider;
class Transform;
namespace ui {
class TweenPosition;
}
}  // namespace engine

class SpeedBost : public engine::Component {
 public:
  static constexpr int kPushFrames = 10;

  float _force = 1000;
  std::vector<engine::Transform*> transforms;
  engine::ui::TweenPosition* TransMove_ = nullptr;
  int i = 0;

  static void Describe(engine::FieldTable<SpeedBost>& t);

  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
  // The move tween finished: on to the next waypoint.
  void LoopMove();

  int PushesStarted() const { return pushes_; }

 private:
  int pushes_ = 0;
};
