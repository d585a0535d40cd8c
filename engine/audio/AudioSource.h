#pragma once
// A component that plays sound clips, flat in stereo (no 3D position). One
// main voice plays `clip` (Play/Stop, optionally looping); one-shots overlap
// it and each other. Volume and pitch changes reach every voice of the
// source at once. Sound stops when the source is disabled, its object is
// deactivated or destroyed.
//
// Pitch follows the world's time scale unless `followsTimeScale` is false
// (interface sounds): slow motion lowers game sounds, time scale 0 freezes
// them silently.
//
// Content fields: clip (path), volume, pitch, loop, playOnAwake,
// followsTimeScale, pan.
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/ClipField.h"
#include "engine/audio/VoiceMixer.h"
#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"

namespace engine {

class AudioSystem;

class AudioSource : public Component {
 public:
  static void Describe(FieldTable<AudioSource>& t);

  const ClipPtr& Clip() const { return clip_; }
  void SetClip(ClipPtr clip) { clip_ = std::move(clip); }  // takes effect at the next Play
  float Volume() const { return volume_; }
  void SetVolume(float volume);  // 0..1
  float Pitch() const { return pitch_; }
  void SetPitch(float pitch);  // 0..16; 0 freezes
  float Pan() const { return pan_; }
  void SetPan(float pan);  // -1 left .. 1 right
  bool Loop() const { return loop_; }
  void SetLoop(bool loop) { loop_ = loop; }  // takes effect at the next Play
  bool PlayOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool play) { playOnAwake_ = play; }
  bool FollowsTimeScale() const { return followsTimeScale_; }
  void SetFollowsTimeScale(bool follows) { followsTimeScale_ = follows; }  // next Play

  // Plays `clip` from its start (restarting it when already playing). Does
  // nothing without a clip, while sound is off, or while the source is not
  // active and enabled.
  void Play();
  // Stops the main voice and every one-shot of this source.
  void Stop();
  // True while the main voice or any one-shot of this source plays.
  bool IsPlaying() const;
  // Plays `clip` once at volume × `volumeScale` (0..1), overlapping whatever
  // this source already plays.
  void PlayOneShot(const ClipPtr& clip, float volumeScale = 1);

  void OnEnable() override;
  // Also runs when the object is destroyed, so its sound ends with it.
  void OnDisable() override;

 private:
  struct OneShot {
    VoiceHandle voice;
    float scale = 1;
  };
  VoiceMixer* Mixer() const;  // null when the world has no audio system
  bool CanStart() const;      // active, enabled, and sound is on
  VoiceParams Params(float volume) const;
  void Prune();

  ClipPtr clip_;
  float volume_ = 1;
  float pitch_ = 1;
  float pan_ = 0;
  bool loop_ = false;
  bool playOnAwake_ = false;
  bool followsTimeScale_ = true;

  VoiceHandle voice_;
  std::vector<OneShot> oneShots_;
};

}  // namespace engine
