/*
 * Keeps a brick asleep until a collision with the figure or vehicle layer, then loosens it
 * together with its sibling bricks. The hit flag links the two phases: once set, it ends both the
 * sleep attempts and the reaction to further collisions.
 */
#include "game/props/BrickWall.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Contact.h"
#include "engine/physics/RigidBody.h"

void BrickWall::Awake() { _rigi = gameObject().GetComponent<engine::RigidBody>(); }

void BrickWall::FixedUpdate() {
  if (slept_ || _isHit || !_rigi) return;
  // Repeated each physics step until the body reports that it sleeps.
  _rigi->Sleep();
  slept_ = _rigi->IsSleeping();
}

void BrickWall::Loosen() {
  _isHit = true;
  if (!_rigi) return;
  _rigi->SetConstraints(engine::RigidbodyConstraints::FreezeRotationX |
                        engine::RigidbodyConstraints::FreezeRotationY);
  _rigi->WakeUp();
}

void BrickWall::OnCollisionEnter(const engine::Collision& c) {
  if (_isHit || !c.gameObject) return;
  auto onLayer = [](const engine::GameObject* o) {
    return o && (o->Layer() == kFigureLayer || o->Layer() == kVehicleLayer);
  };
  // The collider's object and its body's object may differ, so a match on either layer counts.
  if (!onLayer(c.gameObject) && !(c.rigidbody && onLayer(&c.rigidbody->gameObject()))) return;
  engine::GameObject* parent = gameObject().Parent();
  if (!parent) {
    Loosen();
    return;
  }
  for (auto& sibling : parent->Children()) {
    if (sibling->IsDestroyed()) continue;
    auto* brick = sibling->GetComponent<BrickWall>();
    // The loop reaches this brick too, since it is among its parent's children.
    if (brick && brick->_rigi) brick->Loosen();
  }
}

TW_REGISTER_COMPONENT(BrickWall)
