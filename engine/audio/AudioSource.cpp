/*
 * Turns a source's settings into voices on the world's mixer and keeps their handles so later
 * changes can reach them. Play fills the one main handle, while PlayOneShot appends to a list that
 * also holds each shot's own volume scale. The setters store the clamped value before they look
 * for a mixer, so a setting made without an audio system still counts at the next start. Finished
 * one-shots are dropped lazily, when a setter runs or another shot starts.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/ComponentRegistry.h"

namespace engine {

void AudioSource::Describe(FieldTable<AudioSource>& t) {
  t.Field("clip", &AudioSource::clip_)
      .Property("volume", &AudioSource::Volume, &AudioSource::SetVolume)
      .Property("pitch", &AudioSource::Pitch, &AudioSource::SetPitch)
      .Property("pan", &AudioSource::Pan, &AudioSource::SetPan)
      .Field("loop", &AudioSource::loop_)
      .Field("playOnAwake", &AudioSource::playOnAwake_)
      .Field("followsTimeScale", &AudioSource::followsTimeScale_);
}

VoiceMixer* AudioSource::Mixer() const {
  AudioSystem* audio = AudioSystem::Of(world());
  return audio ? &audio->Mixer() : nullptr;
}

bool AudioSource::CanStart() const {
  AudioSystem* audio = AudioSystem::Of(world());
  return audio && audio->SoundOn() && IsActiveAndEnabled();
}

VoiceParams AudioSource::Params(float volume) const {
  VoiceParams p;
  p.volume = volume;
  p.pitch = pitch_;
  p.pan = pan_;
  p.followsTimeScale = followsTimeScale_;
  return p;
}

// Without a mixer nothing can be playing, so the whole list goes.
void AudioSource::Prune() {
  VoiceMixer* mixer = Mixer();
  std::erase_if(oneShots_, [mixer](const OneShot& s) { return !mixer || !mixer->IsPlaying(s.voice); });
}

void AudioSource::SetVolume(float volume) {
  // std::clamp lets NaN through, so a non-finite value is refused here and the old volume stays.
  if (!std::isfinite(volume)) return;
  volume_ = std::clamp(volume, 0.f, 1.f);
  VoiceMixer* mixer = Mixer();
  if (!mixer) return;
  mixer->SetVolume(voice_, volume_);
  Prune();
  // The shot's own scale is applied again: one started with scale 0.5 under volume 0.4 plays at
  // 0.2, and raising the volume to 1 takes it to 0.5.
  for (const OneShot& s : oneShots_) mixer->SetVolume(s.voice, volume_ * s.scale);
}

void AudioSource::SetPitch(float pitch) {
  if (!std::isfinite(pitch)) return;
  pitch_ = std::clamp(pitch, 0.f, VoiceMixer::kMaxPitch);
  VoiceMixer* mixer = Mixer();
  if (!mixer) return;
  mixer->SetPitch(voice_, pitch_);
  Prune();
  for (const OneShot& s : oneShots_) mixer->SetPitch(s.voice, pitch_);
}

void AudioSource::SetPan(float pan) {
  if (!std::isfinite(pan)) return;
  pan_ = std::clamp(pan, -1.f, 1.f);
  VoiceMixer* mixer = Mixer();
  if (!mixer) return;
  mixer->SetPan(voice_, pan_);
  Prune();
  for (const OneShot& s : oneShots_) mixer->SetPan(s.voice, pan_);
}

void AudioSource::Play() {
  VoiceMixer* mixer = Mixer();
  if (!mixer) return;
  // Stopping comes before the checks, so a call that can't start a new voice still ends the old
  // one.
  mixer->Stop(voice_);
  voice_ = {};
  if (!clip_ || !CanStart()) return;
  VoiceParams p = Params(volume_);
  p.loop = loop_;
  voice_ = mixer->Play(clip_, p);
}

void AudioSource::PlayOneShot(const ClipPtr& clip, float volumeScale) {
  VoiceMixer* mixer = Mixer();
  if (!mixer || !clip || !CanStart()) return;
  const float scale = std::isfinite(volumeScale) ? std::clamp(volumeScale, 0.f, 1.f) : 1.f;
  Prune();
  VoiceHandle h = mixer->Play(clip, Params(volume_ * scale));
  // Play can hand back an invalid handle; only voices that really started are tracked.
  if (h.Valid()) oneShots_.push_back({h, scale});
}

void AudioSource::Stop() {
  VoiceMixer* mixer = Mixer();
  if (mixer) {
    mixer->Stop(voice_);
    for (const OneShot& s : oneShots_) mixer->Stop(s.voice);
  }
  voice_ = {};
  oneShots_.clear();
}

bool AudioSource::IsPlaying() const {
  VoiceMixer* mixer = Mixer();
  if (!mixer) return false;
  if (mixer->IsPlaying(voice_)) return true;
  return std::any_of(oneShots_.begin(), oneShots_.end(),
                     [mixer](const OneShot& s) { return mixer->IsPlaying(s.voice); });
}

void AudioSource::OnEnable() {
  if (playOnAwake_) Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace engine

TW_REGISTER_COMPONENT_AS(engine::AudioSource, "AudioSource")
