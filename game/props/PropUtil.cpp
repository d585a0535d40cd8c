/*
 * Answers questions the props share about showcase mode, the sound setting and what lies behind a
 * collider, and keeps one process-wide count of hazard hits. The sound answers go through a cached
 * preference.
 */
#include "game/props/PropUtil.h"

#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/core/PrefStore.h"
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

namespace {
// The sound setting is a stored preference only, so a value read holds until
// a preference is written; hazards ask for it every frame.
float StoredSound() {
  static const Func* owner = nullptr;
  static std::uint64_t seen = ~std::uint64_t{0};
  static float sound = 1;
  // The all-ones start value forces a read on the first call, and a replaced Func instance forces
  // another. Func::_instance is used unchecked here, so callers test it first.
  if (const std::uint64_t n = engine::PrefChangeCount(); n != seen || owner != Func::_instance) {
    seen = n;
    owner = Func::_instance;
    sound = Func::_instance->Sound();
  }
  return sound;
}
}  // namespace

// A stored value that is neither 1 nor -1, such as 0, makes both SoundOn and SoundOff false.
bool SoundOn() { return !Func::_instance || StoredSound() == 1; }

bool SoundOff() { return Func::_instance && StoredSound() == -1; }

StickManPart* PartOf(const engine::GameObject* object) {
  if (!object || object->IsDestroyed()) return nullptr;
  if (auto* part = object->GetComponent<StickManPart>()) return part;
  // A collider may sit on a child object, so the part is also sought on the body above it.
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
