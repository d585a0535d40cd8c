/*
 * Moves the booster between its waypoints and starts a decaying push on a vehicle whose part
 * enters the trigger. Start wires the tween's finish to LoopMove, which picks the next target and
 * replays the tween, so each finished leg starts the next. With fewer than two waypoints the
 * booster stays put but still pushes.
 */
#include "game/props/SpeedBost.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/ui/TweenTypes.h"
#include "game/props/DecayingPush.h"
#include "game/props/PropUtil.h"
#include "game/vehicles/Vehicle.h"
#include "game/vehicles/VehiclePart.h"

void SpeedBost::Describe(engine::FieldTable<SpeedBost>& t) {
  t.Field("_force", &SpeedBost::_force)
      .Field("transforms", &SpeedBost::transforms)
      .Field("_TransMove", &SpeedBost::TransMove_);
}

void SpeedBost::Start() {
  std::erase(transforms, nullptr);
  if (!TransMove_ || transforms.size() < 2) return;
  // The handler holds a Ref rather than a bare this, because the tween may finish after the
  // booster is gone.
  engine::Ref<SpeedBost> self(this);
  TransMove_->onFinished.Connect([self] {
    if (self) self->LoopMove();
  });
  i = 0;
  transform().SetLocalPosition(transforms[0]->LocalPosition());
  LoopMove();
}

void SpeedBost::LoopMove() {
  if (!TransMove_ || transforms.size() < 2) return;
  // i is the target of the current leg. With three waypoints it runs 1, 2, then 3 wraps to 1 after
  // the jump to waypoint 0, so the legs are 0 to 1 and 1 to 2.
  i += 1;
  if (i >= static_cast<int>(transforms.size())) {
    i = 1;
    transform().SetLocalPosition(transforms[0]->LocalPosition());
  }
  TransMove_->worldSpace = false;
  TransMove_->from = transform().LocalPosition();
  TransMove_->to = transforms[static_cast<size_t>(i)]->LocalPosition();
  TransMove_->PlayFromStart(true);
}

void SpeedBost::OnTriggerEnter(engine::Collider& other) {
  engine::GameObject& o = other.gameObject();
  VehiclePart* part = o.GetComponent<VehiclePart>();
  if (!part && o.Parent()) part = o.Parent()->GetComponent<VehiclePart>();
  if (!part || part->IsBroken_) return;
  Vehicle* vehicle = part->_vehicle.Get();
  engine::RigidBody* push = vehicle ? vehicle->_pushBody.Get() : nullptr;
  if (!push) return;
  ++pushes_;
  props::NoteHazardHit();
  StartTask(DecayingPush(push, {_force, 0, 0}, kPushFrames, engine::ForceMode::Force, PushGone::Stop),
            "booster-push");
}

TW_REGISTER_COMPONENT(SpeedBost)
