/*
 * Aims at the followed figure and shoots arrows made from a template. Awake loads the first arrow;
 * Update turns the turret and starts the shot task, which releases the loaded arrow, loads the
 * next and then waits out the reload time. The task handle and the arrow count together decide
 * whether Update may start another shot.
 */
#include "game/props/BowTurret.h"

#include <cmath>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/props/Arrow.h"
#include "game/ragdoll/StickMan.h"
#include "game/run/GamePlayCTL.h"

void BowTurret::Describe(engine::FieldTable<BowTurret>& t) {
  t.Field("_Arrow", &BowTurret::Arrow_)
      .Field("_ArrowPos", &BowTurret::ArrowPos_)
      .Field("_NumArrowCanShot", &BowTurret::NumArrowCanShot_)
      .Field("_radius", &BowTurret::_radius)
      .Field("TimeReload", &BowTurret::TimeReload);
}

// The 90 is there because the turret shoots along local +y. For a target straight to the right,
// atan2 gives 180 and the result is 270, which swings +y onto +x; for one straight above it gives
// -90 + 90 = 0.
float BowTurret::AimAngle(engine::Vec3 turret, engine::Vec3 target) {
  return std::atan2(turret.y - target.y, turret.x - target.x) * engine::kRad2Deg + 90;
}

void BowTurret::Awake() {
  if (!Arrow_) {
    engine::Log::Warning(
        engine::Cat("BowTurret ", gameObject().Path(), ": no arrow template; it will not shoot"));
    return;
  }
  LoadArrow();
}

void BowTurret::LoadArrow() {
  if (!Arrow_) return;
  // The copy becomes a child of this transform, so it follows the turret's aim until it is shot.
  engine::Transform& at = ArrowPos_ ? *ArrowPos_ : transform();
  engine::GameObject* copy =
      world().Instantiate(Arrow_->gameObject(), &at.gameObject(), at.Position(), at.Rotation());
  if (!copy) return;
  if (!copy->ActiveSelf()) copy->SetActive(true);  // a template kept hidden inside the prop
  copy->SetName("Arrow" + std::to_string(NumArrowCanShot_));
  ArrowCurrent_ = copy->GetComponent<Arrow>();
}

void BowTurret::Update() {
  GamePlayCTL* ctl = GamePlayCTL::_instance;
  StickMan* figure = ctl ? ctl->StickManCurrent_.Get() : nullptr;
  if (!figure || !figure->TargetFollowCam_ || !ArrowCurrent_) return;
  const engine::Vec3 me = transform().Position();
  const engine::Vec3 target = figure->TargetFollowCam_->Position();
  const float dx = me.x - target.x, dy = me.y - target.y;
  if (dx * dx + dy * dy > _radius * _radius) return;
  transform().SetEulerAngles({0, 0, AimAngle(me, target)});
  if (!TaskRunning(CoroShot_) && NumArrowCanShot_ > 0) CoroShot_ = StartTask(Shot_(), "turret-shot");
}

engine::Task BowTurret::Shot_() {
  // Counted down before the reload test below. Starting from 3, arrows are loaded in Awake and
  // after the first and second shots, and none after the third.
  NumArrowCanShot_ -= 1;
  if (Arrow* arrow = ArrowCurrent_.Get()) {
    engine::GameObject* parent = gameObject().Parent();
    // Moved out from under the turret before the shot, so later turns of the turret do not carry
    // the flying arrow along.
    arrow->transform().SetParent(parent ? &parent->transform() : nullptr, true);
    arrow->Shot();
    ++fired_;
  }
  if (NumArrowCanShot_ > 0) LoadArrow();
  co_await engine::GameSeconds(TimeReload);
  CoroShot_ = {};
}

TW_REGISTER_COMPONENT(BowTurret)
