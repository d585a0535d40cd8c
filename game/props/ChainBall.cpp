#include "game/props/ChainBall.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/physics/RigidBody.h"

void ChainBall::Awake() { body_ = gameObject().GetComponent<engine::RigidBody>(); }

void ChainBall::Update() {
  if (!body_) return;
  const engine::Vec3 e = body_->Rotation().EulerAngles();
  // Only a tilt out of the plane needs the move (it teleports the body).
  auto tilted = [](float a) { return std::fabs(a) > 0.01f && std::fabs(a - 360) > 0.01f; };
  if (tilted(e.x) || tilted(e.y)) body_->MoveRotation(engine::Quat::Euler(0, 0, e.z));
}

TW_REGISTER_COMPONENT(ChainBall)
