#pragma once
// An arrow zone: a volley of `_ArrowCount` arrows waits, spread over a
// `Zone`-sized area around `_TargetZone`, all turned to `_ArrowAngle`. The
// first body part to enter the zone's trigger switches the trigger off and
// lets the arrows fly one after another, `_TimeDelayShot` seconds of game
// time apart. A map reset recycles the volley and lays a fresh one, so a zone
// fires once per attempt.
//
// Scene fields (content keys): "_Arrow" (arrow template), "_ArrowAngle"
// (degrees about z), "_TargetZone", "Zone" (width, height; m),
// "_TimeDelayShot" (s), "_ArrowCount". The zone's own trigger collider is
// the one on its object.
//
// Main thread only; arrows come from the prop pool.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Tasks.h"

namespace engine {
class Collider;
class Transform;
}  // namespace engine
class Arrow;

class ArrowShotZone : public engine::Component {
 public:
  Arrow* Arrow_ = nullptr;  // template
  float ArrowAngle_ = 0;
  engine::Transform* TargetZone_ = nullptr;
  engine::Vec2 Zone{4, 2};
  float TimeDelayShot_ = 0.1f;
  int ArrowCount_ = 5;
  std::vector<engine::Ref<Arrow>> AllArrow_;

  static void Describe(engine::FieldTable<ArrowShotZone>& t);

  void Awake() override;
  void OnTriggerEnter(engine::Collider& other) override;

  // Lays a fresh volley and arms the trigger.
  void CreateArrow();
  // Stops the volley, recycles every arrow and lays a fresh one.
  void ResetArrowZone();
  bool Firing() const { return TaskRunning(shot_); }

 private:
  engine::Task Shot();
  engine::Collider* Trigger() const;
  engine::TaskHandle shot_;
};
