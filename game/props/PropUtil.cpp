#include "game/props/PropUtil.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "game/progress/Func.h"
#include "game/ragdoll/StickManPart.h"
#include "game/run/GamePlayCTL.h"

namespace props {

namespace {
int hazardHits = 0;
}  // namespace

bool Showcase() { return GamePlayCTL::_instance && GamePlayCTL::_instance->IsAnimMainMenuIsPlay_; }

bool SoundOn() { return !Func::_instance || Func::_instance->Sound() == 1; }

bool SoundOff() { return Func::_instance && Func::_instance->Sound() == -1; }

StickManPart* PartOf(const engine::GameObject* object) {
  if (!object || object->IsDestroyed()) return nullptr;
  if (auto* part = object->GetComponent<StickManPart>()) return part;
  if (auto* body = object->GetComponentInParent<engine::RigidBody>())
    return body->gameObject().GetComponent<StickManPart>();
  return nullptr;
}

StickManPart* PartOf(const engine::Collider& collider) { return PartOf(&collider.gameObject()); }

engine::RigidBody* BodyOf(const engine::Collider& collider) { return collider.AttachedRigidbody(); }

void NoteHazardHit() { ++hazardHits; }

void NoteHazardHit(const engine::GameObject* object) {
  if (PartOf(object)) ++hazardHits;
}

int HazardHits() { return hazardHits; }

void ResetHazardHits() { hazardHits = 0; }

}  // namespace props
