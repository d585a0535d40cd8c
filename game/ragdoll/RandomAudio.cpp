/*
 * Picks one clip at random from the caller's list and plays it once, unless the sound setting is
 * off or the list is empty.
 */
#include "game/ragdoll/RandomAudio.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "game/progress/Func.h"

void RandomAudio::Describe(engine::FieldTable<RandomAudio>& t) {
  t.Field("_AudioClip", &RandomAudio::AudioClip_);
}

void RandomAudio::Play(const std::vector<engine::ClipPtr>& clips, float volume) {
  if (Func::_instance && Func::_instance->Sound() != 1) return;
  if (clips.empty()) return;
  const engine::ClipPtr& clip =
      clips[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(clips.size())))];
  if (!AudioSorce_) AudioSorce_ = gameObject().GetComponent<engine::AudioSource>();
  // The pick is recorded before the source is checked, so it counts even on an object without an
  // audio source.
  last_ = clip;
  ++plays_;
  if (AudioSorce_ && clip) AudioSorce_->PlayOneShot(clip, engine::math::Clamp01(volume));
}

TW_REGISTER_COMPONENT(RandomAudio)
