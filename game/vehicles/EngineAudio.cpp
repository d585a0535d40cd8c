/*
 * Turns a vehicle's speed into the pitch of its engine loop. SetValue stores a pitch for the
 * speed, and Update multiplies it by the time scale and hands it to the source. EngineSoundOn
 * holds back Update but not Play, so whoever starts the loop asks it first.
 */
#include "game/vehicles/EngineAudio.h"

#include <cstdint>

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/PrefStore.h"
#include "engine/core/World.h"
#include "game/progress/Func.h"

namespace {
constexpr float kFullSpeed = 20;  // speed of the full pitch
}

bool EngineSoundOn() {
  if (!Func::_instance) return true;
  // The setting is a stored preference only, so it holds until one is written.
  static std::uint64_t seen = ~std::uint64_t{0};
  static bool on = true;
  // `seen` starts at all ones, which no real count is expected to reach, so the first call reads
  // the setting.
  if (const std::uint64_t n = engine::PrefChangeCount(); n != seen) {
    seen = n;
    on = Func::_instance->Sound() == 1;
  }
  return on;
}

void EngineAudio::Describe(engine::FieldTable<EngineAudio>& t) {
  t.Field("_Pitch", &EngineAudio::Pitch_)
      .Field("_MaxPitch", &EngineAudio::MaxPitch_)
      .Field("_audioSource", &EngineAudio::_audioSource);
}

void EngineAudio::Awake() {
  if (!_audioSource) _audioSource = gameObject().GetComponent<engine::AudioSource>();
  _pitch = Pitch_;
}

void EngineAudio::SetValue(float value) {
  // With pitches 1 and 2, a speed of 10 gives 1 + 0.5 * 1 = 1.5; above 20 it stays at 2.
  _pitch = Pitch_ + engine::math::Clamp01(value / kFullSpeed) * (MaxPitch_ - Pitch_);
}

void EngineAudio::Play() {
  if (_audioSource && !_audioSource->IsPlaying()) _audioSource->Play();
}

void EngineAudio::Update() {
  if (!_audioSource || !EngineSoundOn()) return;
  const float want = world().time().TimeScale() * _pitch;
  if (_audioSource->Pitch() != want) _audioSource->SetPitch(want);
}

TW_REGISTER_COMPONENT(EngineAudio)
