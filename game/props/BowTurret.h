#pragma once
// A bow turret: whenever the run's figure is within `_radius` (x and y) and
// an arrow is loaded, it turns to face the figure's camera target and shoots,
// one arrow every `TimeReload` seconds of game time, until its
// `_NumArrowCanShot` arrows are spent (it keeps turning after the last one).
// It does not look at the run state: it shoots before the launch too. The
// turret shoots along its own local +y axis: the loaded arrow sits at
// `_ArrowPos`, whose -x axis the template points that way.
//
// Scene fields (content keys): "_Arrow" (arrow template), "_ArrowPos",
// "_NumArrowCanShot", "_radius" (m), "TimeReload" (s).
// Without an arrow template it warns once and never shoots; without
// "_ArrowPos" the arrow sits on the turret itself.
//
// Main thread only.
#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Tasks.h"

class Arrow;

class BowTurret : public engine::Component {
 public:
  Arrow* Arrow_ = nullptr;  // template
  engine::Transform* ArrowPos_ = nullptr;
  int NumArrowCanShot_ = 3;
  float _radius = 20;
  float TimeReload = 1;
  engine::Ref<Arrow> ArrowCurrent_;  // the loaded arrow (after the last shot: the last one shot)
  engine::TaskHandle CoroShot_;

  static void Describe(engine::FieldTable<BowTurret>& t);

  // The turret's z angle (degrees) that faces `target` from `turret`.
  static float AimAngle(engine::Vec3 turret, engine::Vec3 target);

  void Awake() override;
  void Update() override;

  // Shots fired so far (tests, diagnostics).
  int Fired() const { return fired_; }

 private:
  engine::Task Shot_();
  void LoadArrow();
  int fired_ = 0;
};
