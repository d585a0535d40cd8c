/*
 * Filters contacts down to fast hits by body parts outside the menu showcase, then hands the clip
 * pool and a speed-based volume to the inherited Play.
 */
#include "game/ragdoll/SoundHit.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Contact.h"
#include "game/ragdoll/StickManPart.h"
#include "game/run/GamePlayCTL.h"

void SoundHit::Describe(engine::FieldTable<SoundHit>& t) {
  t.Field("_AudioClip", &SoundHit::AudioClip_)
      .Field("_minForceToSound", &SoundHit::_minForceToSound)
      .Field("_maxForceToSound", &SoundHit::_maxForceToSound);
}

void SoundHit::OnCollisionEnter(const engine::Collision& collision) {
  if (!collision.gameObject || !collision.gameObject->GetComponent<StickManPart>()) return;
  const float speed = collision.relativeVelocity.Length();
  if (speed < _minForceToSound) return;
  if (GamePlayCTL::_instance && GamePlayCTL::_instance->IsAnimMainMenuIsPlay_) return;
  // With a maximum of 30, a 15 m/s hit plays at 0.5, and a 45 m/s hit gives 1.5, which Play clamps
  // to 1.
  const float volume = _maxForceToSound > 0 ? speed / _maxForceToSound : 1.f;
  Play(AudioClip_, volume);
}

TW_REGISTER_COMPONENT(SoundHit)
