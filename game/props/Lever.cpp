/*
 * Fires once when something touches it high enough, then ignores hits until it is ready again. A
 * hit sets the flag, plays the tween, starts the push task and starts the rest task that clears
 * the flag. A tween still playing blocks a new hit as well, even after the rest is over.
 */
#include "game/props/Lever.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Contact.h"
#include "engine/ui/TweenTypes.h"
#include "game/props/DecayingPush.h"
#include "game/props/PropUtil.h"

void Lever::Describe(engine::FieldTable<Lever>& t) {
  t.Field("_Tween", &Lever::Tween_)
      .Field("_Force", &Lever::Force_)
      .Field("_ForceMode", &Lever::ForceMode_)
      .Field("_BounceFrames", &Lever::BounceFrames_)
      .Field("_TimeDelay", &Lever::TimeDelay_)
      .Field("_IsLeft", &Lever::IsLeft_)
      .Field("_1", &Lever::_1);
}

// Since q is a position and not a unit vector, its size dominates the result. For p (10, 1) and q
// (10, 2), dot is 102 and d is (-2030, -407), about (-0.98, -0.20) once normalised; isLeft turns x
// to +0.98.
engine::Vec3 Lever::PushDirection(engine::Vec3 p, engine::Vec3 q, bool isLeft) {
  const float dot = p.x * q.x + p.y * q.y;
  engine::Vec3 d{p.x - 2 * dot * q.x, p.y - 2 * dot * q.y, 0};
  if (isLeft) d.x = -d.x;
  const float len = d.Length();
  // A near-zero vector gives no direction, and dividing by its length would blow up.
  return len <= 0.00001f ? engine::Vec3{} : d / len;
}

void Lever::OnCollisionEnter(const engine::Collision& c) {
  if (Ishit_ || (Tween_ && Tween_->IsPlaying()) || c.contacts.empty()) return;
  const engine::Vec3 p = c.contacts.front().point;
  const float markerY = _1 ? _1->Position().y : transform().Position().y;
  const float y = transform().Position().y;
  // Without a marker the right side is 0, so the contact must lie strictly above the lever's own
  // position.
  if (!(p.y - y > markerY - y)) return;
  Ishit_ = true;
  if (Tween_) Tween_->PlayFromStart(true);
  const engine::Vec3 q = c.transform ? c.transform->Position() : c.gameObject->transform().Position();
  props::NoteHazardHit(c.gameObject);
  // A hit without a rigid body still flips the lever and starts the rest; just the push is left
  // out.
  if (c.rigidbody)
    StartTask(DecayingPush(c.rigidbody, PushDirection(p, q, IsLeft_) * Force_, BounceFrames_, ForceMode_,
                           PushGone::Stop),
              "lever-push");
  StartTask(Rest(), "lever-rest");
}

engine::Task Lever::Rest() {
  co_await engine::GameSeconds(TimeDelay_);
  acacacac();
}

void Lever::acacacac() { Ishit_ = false; }

TW_REGISTER_COMPONENT(Lever)
