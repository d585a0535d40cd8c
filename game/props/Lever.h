#pragma once
// A lever: something landing on it above its marker flips it. The arm's
// rotation tween plays, the other body gets a push that fades over
// `_BounceFrames` physics steps, and the lever rests for `_TimeDelay`
// seconds of game time before it can fire again.
//
// The push direction is d = p - 2 (p . q) q from the contact point p and the
// other object's position q (world x and y), with d.x negated when `_IsLeft`,
// normalised. For a lever away from the world origin this runs almost along
// x: toward the origin, or away from it with `_IsLeft`.
//
// Scene fields (content keys): "_Tween" (the arm's TweenRotation), "_Force",
// "_ForceMode", "_BounceFrames", "_TimeDelay", "_IsLeft", "_1" (marker: only
// contacts above its height fire).
#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/Math.h"
#include "engine/core/Tasks.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {
struct Collision;
class Transform;
namespace ui {
class TweenRotation;
}
}  // namespace engine

class Lever : public engine::Component {
 public:
  engine::ui::TweenRotation* Tween_ = nullptr;
  float Force_ = 1000;
  engine::ForceMode ForceMode_ = engine::ForceMode::Force;
  int BounceFrames_ = 5;
  float TimeDelay_ = 2;
  bool Ishit_ = false;
  bool IsLeft_ = false;
  engine::Transform* _1 = nullptr;

  static void Describe(engine::FieldTable<Lever>& t);

  // The unit push direction for contact point p and other position q (zero
  // when degenerate).
  static engine::Vec3 PushDirection(engine::Vec3 p, engine::Vec3 q, bool isLeft);

  void OnCollisionEnter(const engine::Collision& collision) override;
  // Ends the rest after a fire.
  void acacacac();

 private:
  engine::Task Rest();
};
