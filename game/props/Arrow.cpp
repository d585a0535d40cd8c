/*
 * Moves a shot arrow by its own sweep and settles what happens at the first thing that stops it.
 * OnEnable puts the arrow in its waiting state, Shot releases it, and Update then casts a ray over
 * the frame's step and passes what it finds to Hit. Physics callbacks lead to Hit as well; it
 * clears _isFlying, which keeps one shot from striking twice. Once the arrow is stuck, Update only
 * watches whether the body that held it still exists.
 */
#include "game/props/Arrow.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Contact.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "game/props/PropPool.h"
#include "game/props/PropUtil.h"
#include "game/ragdoll/Ground.h"
#include "game/ragdoll/StickManPart.h"

void Arrow::Describe(engine::FieldTable<Arrow>& t) {
  t.Field("_speed", &Arrow::_speed).Field("_damage", &Arrow::_damage).Field("_Force", &Arrow::Force_);
}

void Arrow::Awake() {
  collider_ = gameObject().GetComponent<engine::Collider>();
  body_ = gameObject().GetComponent<engine::RigidBody>();
}

void Arrow::OnEnable() {
  // A fresh or recycled arrow waits to be shot.
  _isFlying = false;
  flown_ = 0;
  Unstick();
  if (collider_) collider_->SetEnabled(false);
  if (body_) {
    body_->SetKinematic(true);
    body_->SetUseGravity(false);
    body_->SetVelocity({});
    body_->SetAngularVelocity({});
  }
}

void Arrow::Unstick() {
  stuckIn_ = nullptr;
  stuckInBody_ = false;
  for (engine::FixedJoint* j : gameObject().GetComponents<engine::FixedJoint>()) world().Destroy(j);
}

void Arrow::Shot() {
  _isFlying = true;
  flown_ = 0;
  if (collider_) collider_->SetEnabled(true);
  const engine::Vec3 p = transform().Position();
  ShotPosition_ = {p.x, p.y};
  // Gravity stays off from OnEnable, so the body, though dynamic now, does not sag in flight.
  if (body_) body_->SetKinematic(false);
}

void Arrow::RecycleArrow() { PropPool::Get(world()).Recycle(&gameObject()); }

void Arrow::Update() {
  if (!_isFlying) {
    // Stuck in something that is gone (a figure reset, a bomb): nothing holds it.
    if (stuckInBody_ && !stuckIn_) {
      stuckInBody_ = false;
      gameObject().SetActive(false);
    }
    return;
  }
  const float step = _speed * world().time().DeltaTime();
  // Ends the frame here while game time stands still, and also for a NaN step, which fails the
  // comparison.
  if (!(step > 0)) return;
  const engine::Vec3 dir = transform().Right() * -1.f;
  const engine::Vec3 from = transform().Position();
  if (engine::PhysicsWorld* physics = engine::Physics::Current()) {
    const std::uint32_t mask = ~(1u << static_cast<unsigned>(gameObject().Layer()));
    for (const engine::RaycastHit& hit : physics->RaycastAll(from, dir, step, mask, false)) {
      if (!hit.collider || &hit.collider->gameObject() == &gameObject()) continue;
      // Comes before Hit, which makes the joint at the present pose and measures the push from it.
      // The arrow keeps its own depth.
      MoveTo({hit.point.x, hit.point.y, from.z});
      Hit(*hit.collider);
      if (!_isFlying) return;
    }
  }
  // Counts from the start of the step, so a collider that Hit turned down, such as a trigger,
  // costs no distance.
  MoveTo(from + dir * step);
  flown_ += step;
  if (flown_ > kMaxFlight) {
    _isFlying = false;
    gameObject().SetActive(false);
  }
}

void Arrow::MoveTo(engine::Vec3 p) {
  // Through the body, so a joint made this frame sees the new pose.
  if (body_)
    body_->SetPosition(p);
  else
    transform().SetPosition(p);
}

void Arrow::OnTriggerEnter(engine::Collider& other) { Hit(other); }

void Arrow::OnCollisionEnter(const engine::Collision& c) {
  if (collider_ && !collider_->IsTrigger() && c.collider) Hit(*c.collider);
}

void Arrow::Hit(engine::Collider& other) {
  if (other.IsTrigger() || !_isFlying || other.gameObject().Layer() == gameObject().Layer()) return;
  _isFlying = false;
  engine::RigidBody* otherBody = other.AttachedRigidbody();
  bool stuck = false;
  auto stick = [&](engine::RigidBody* to) {
    stuck = true;
    stuckIn_ = to;
    // Tells two null cases apart: stuck in ground without a body, where the arrow stays, and stuck
    // in a body that has since gone, where Update hides it.
    stuckInBody_ = to != nullptr;
    if (body_) {
      auto* joint = gameObject().AddComponent<engine::FixedJoint>();
      joint->connectedBody = to;
    } else if (to) {
      transform().SetParent(&to->transform(), true);
    }
  };
  if (StickManPart* part = props::PartOf(other)) {
    part->TakeDamage_(static_cast<int>(_speed * _damage), {part->transform().Position()}, 1);
    props::NoteHazardHit();
    stick(otherBody);
  } else if (otherBody || other.gameObject().GetComponent<Ground>()) {
    stick(otherBody);
  }
  if (!stuck && body_) body_->SetUseGravity(true);
  if (otherBody) {
    const engine::Vec3 p = transform().Position();
    engine::Vec3 d{p.x - ShotPosition_.x, p.y - ShotPosition_.y, 0};
    const float len = d.Length();
    // A hit right at the shot position has no direction; it gives no push instead of a division by
    // almost zero.
    d = len < 0.00001f ? engine::Vec3{} : d / len;
    otherBody->AddForce(d * (100 * Force_ * _speed));
  }
}

engine::RigidBody* Arrow::StuckTo() const {
  if (_isFlying) return nullptr;
  // A joint to the world has no connected body and is passed over.
  for (engine::FixedJoint* j : gameObject().GetComponents<engine::FixedJoint>())
    if (engine::RigidBody* b = j->connectedBody.Get()) return b;
  if (!body_)
    if (engine::GameObject* parent = gameObject().Parent()) return parent->GetComponent<engine::RigidBody>();
  return nullptr;
}
TW_REGISTER_COMPONENT(Arrow)
