#include "game/vehicles/EngineAudio.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "game/progress/Func.h"

namespace {
constexpr float kFullSpeed = 20;  // speed of the full pitch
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
  _pitch = Pitch_ + engine::math::Clamp01(value / kFullSpeed) * (MaxPitch_ - Pitch_);
}

void EngineAudio::Play() {
  if (_audioSource && !_audioSource->IsPlaying()) _audioSource->Play();
}

void EngineAudio::Update() {
  if (!_audioSource || (Func::_instance && Func::_instance->Sound() != 1)) return;
  const float want = world().time().TimeScale() * _pitch;
  if (_audioSource->Pitch() != want) _audioSource->SetPitch(want);
}

TW_REGISTER_COMPONENT(EngineAudio)
