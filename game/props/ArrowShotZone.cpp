/*
 * Lays a volley of pooled arrows and releases it when a body part enters the trigger. Awake and
 * ResetArrowZone both go through CreateArrow, which arms the trigger and fills AllArrow_.
 * OnTriggerEnter disarms the trigger and starts the Shot task, which walks that list and checks
 * each entry, since an arrow may be gone by its turn.
 */
#include "game/props/ArrowShotZone.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/props/Arrow.h"
#include "game/props/PropPool.h"
#include "game/props/PropUtil.h"

void ArrowShotZone::Describe(engine::FieldTable<ArrowShotZone>& t) {
  t.Field("_Arrow", &ArrowShotZone::Arrow_)
      .Field("_ArrowAngle", &ArrowShotZone::ArrowAngle_)
      .Field("_TargetZone", &ArrowShotZone::TargetZone_)
      .Field("Zone", &ArrowShotZone::Zone)
      .Field("_TimeDelayShot", &ArrowShotZone::TimeDelayShot_)
      .Field("_ArrowCount", &ArrowShotZone::ArrowCount_);
}

engine::Collider* ArrowShotZone::Trigger() const {
  // Ignores whether the collider is enabled, so CreateArrow can re-arm the one that OnTriggerEnter
  // switched off.
  for (engine::Collider* c : gameObject().GetComponents<engine::Collider>())
    if (c->IsTrigger()) return c;
  return nullptr;
}

void ArrowShotZone::Awake() {
  if (!Arrow_)
    engine::Log::Warning(engine::Cat("ArrowShotZone ", gameObject().Path(), ": no arrow template"));
  if (!Trigger())
    engine::Log::Warning(
        engine::Cat("ArrowShotZone ", gameObject().Path(), ": no trigger collider; it never fires"));
  CreateArrow();
}

void ArrowShotZone::CreateArrow() {
  if (engine::Collider* trigger = Trigger()) trigger->SetEnabled(true);
  if (!Arrow_) return;
  engine::ObjectPool& pool = PropPool::Get(world());
  const engine::Vec3 target = TargetZone_ ? TargetZone_->Position() : transform().Position();
  // With a target at (10, 3) and a Zone of 4 by 2, arrows are placed between x 8 and 12 and
  // between y 2 and 4.
  for (int k = 0; k < ArrowCount_; ++k) {
    // Drawn at the zone's own depth (the physics plane is z = 0 anyway).
    const engine::Vec3 at{target.x + engine::Random::Range(-Zone.x / 2, Zone.x / 2),
                          target.y + engine::Random::Range(-Zone.y / 2, Zone.y / 2),
                          transform().Position().z};
    engine::GameObject* o = pool.Spawn(Arrow_->gameObject(), at, &gameObject());
    if (!o) continue;
    o->transform().SetLocalEulerAngles({0, 0, ArrowAngle_});
    if (auto* arrow = o->GetComponent<Arrow>()) AllArrow_.emplace_back(arrow);
  }
}

void ArrowShotZone::OnTriggerEnter(engine::Collider& other) {
  if (!props::PartOf(other)) return;
  // Off before the volley starts, so the figure's other parts don't set it off again.
  if (engine::Collider* trigger = Trigger()) trigger->SetEnabled(false);
  StopTask(shot_);
  shot_ = StartTask(Shot(), "arrow-volley");
}

engine::Task ArrowShotZone::Shot() {
  for (size_t k = 0; k < AllArrow_.size(); ++k) {
    Arrow* arrow = AllArrow_[k].Get();
    if (!arrow) continue;
    arrow->Shot();
    // Five arrows 0.1 s apart take about 0.4 s from first to last; an arrow that is gone uses up
    // no delay.
    co_await engine::GameSeconds(TimeDelayShot_);
  }
}

void ArrowShotZone::ResetArrowZone() {
  // A volley still running would otherwise go on into the fresh arrows, because it reads AllArrow_
  // by index.
  StopAllTasks();
  for (auto& ref : AllArrow_)
    if (Arrow* arrow = ref.Get()) arrow->RecycleArrow();
  AllArrow_.clear();
  CreateArrow();
}

TW_REGISTER_COMPONENT(ArrowShotZone)
