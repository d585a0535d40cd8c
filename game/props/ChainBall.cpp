/*
 * Watches its body's rotation and, when it has tilted about x or y, puts back a rotation that
 * keeps the z angle alone. Collisions are passed on as hazard hits.
 */
#include "game/props/ChainBall.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Contact.h"
#include "engine/physics/RigidBody.h"
#include "game/props/PropUtil.h"

void ChainBall::Awake() { body_ = gameObject().GetComponent<engine::RigidBody>(); }

void ChainBall::Update() {
  if (!body_) return;
  const engine::Vec3 e = body_->Rotation().EulerAngles();
  // Only a tilt out of the plane needs the move (it teleports the body).
  auto tilted = [](float a) { return std::fabs(a) > 0.01f && std::fabs(a - 360) > 0.01f; };
  if (tilted(e.x) || tilted(e.y)) body_->MoveRotation(engine::Quat::Euler(0, 0, e.z));
}

void ChainBall::OnCollisionEnter(const engine::Collision& collision) {
  props::NoteHazardHit(collision.gameObject);
}

TW_REGISTER_COMPONENT(ChainBall)
