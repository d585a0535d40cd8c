#pragma once
// The engine sound of a vehicle, a loop started at the launch: its pitch goes from `Pitch_` at rest to
// `MaxPitch_` at a speed of 20 and follows the time scale (slow motion lowers
// it). The audio source should not follow the time scale itself
// ("followsTimeScale": false), or slow motion would count twice.
//
// Scene fields (content keys): "_Pitch", "_MaxPitch", "_audioSource".
#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"

namespace engine {
class AudioSource;
}

class EngineAudio : public engine::Component {
 public:
  float Pitch_ = 1;                             // pitch at rest
  float MaxPitch_ = 2;                          // pitch at full speed
  engine::AudioSource* _audioSource = nullptr;  // on this object when not set
  float _pitch = 1;                             // current pitch before the time scale

  static void Describe(engine::FieldTable<EngineAudio>& t);

  void Awake() override;
  void Update() override;

  // Starts the engine loop (the vehicle does it at the launch); nothing
  // without a source or while it already plays.
  void Play();

  float Value() const { return _pitch; }
  // Speed in units per second; negative and zero give the rest pitch.
  void SetValue(float value);
};

// Whether the sound setting is on (true without a Func), as the vehicle and
// its engine sound ask every frame: the stored setting is read again only
// after a preference was written or the store replaced.
bool EngineSoundOn();
