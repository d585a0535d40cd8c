/*
 * Owns the mixer and decides what drives it: the device's callback when a device opened, otherwise
 * LateUpdate, which mixes by the frame's real time. The device is opened before the mixer is
 * built, because the mixer needs the rate the device settled on. Music goes straight to the
 * device, with a path and a flag kept here that answer for it while silent.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {

namespace {
constexpr int kSilentBlock = 512;
}

AudioSystem::AudioSystem(AudioOptions options) {
  int rate = options.sampleRate > 0 ? options.sampleRate : 48000;
  if (options.silent) {
    Log::Info("Audio: running silent (no device in this run)");
  } else {
    std::string error;
    if (device_.Open(rate, std::max(64, options.bufferFrames), &error)) {
      rate = device_.Rate();
      Log::Info(Cat("Audio: device open at ", rate, " Hz, ", device_.BufferFrames(), " frames per buffer"));
    } else {
      Log::Warning(Cat("Audio: no sound device, running silent (", error, ")"));
    }
  }
  mixer_ = std::make_unique<VoiceMixer>(rate);
  scratch_.resize(2 * kSilentBlock);
  // Hooked up last, because the audio thread may call the mixer as soon as this is set. Does
  // nothing when no device opened.
  device_.SetVoiceMixer(mixer_.get());
}

AudioSystem::~AudioSystem() {
  // The device must stop calling the mixer before the mixer goes.
  device_.Close();
}

void AudioSystem::SetSoundOn(bool on) {
  soundOn_ = on;
  mixer_->SetMasterGain(on ? 1.f : 0.f);
}

VoiceHandle AudioSystem::PlayClip(const ClipPtr& clip, const VoiceParams& params) {
  if (!soundOn_) return {};
  return mixer_->Play(clip, params);
}

bool AudioSystem::PlayMusic(const std::string& path, bool loop) {
  StopMusic();
  auto file = resources::Find(path, {".ogg", ".wav", ".mp3", ".flac"});
  if (!file) {
    Log::Warning(Cat("Audio: music not found: ", path));
    return false;
  }
  if (device_.IsOpen()) {
    std::string error;
    if (!device_.PlayMusic(*file, loop, &error)) {
      Log::Warning(Cat("Audio: music ", path, " could not be played: ", error));
      return false;
    }
  }
  // Recorded only on success; StopMusic above has already cleared both, so a failed call leaves no
  // track behind.
  musicPath_ = path;
  musicPlaying_ = true;
  return true;
}

void AudioSystem::StopMusic() {
  device_.StopMusic();
  musicPath_.clear();
  musicPlaying_ = false;
}

bool AudioSystem::MusicPlaying() const { return device_.IsOpen() ? device_.MusicPlaying() : musicPlaying_; }

void AudioSystem::SetMusicVolume(float volume) {
  if (!std::isfinite(volume)) return;
  musicVolume_ = std::clamp(volume, 0.f, 1.f);
  device_.SetMusicVolume(musicVolume_);
}

void AudioSystem::PreFrame(World& world) { mixer_->SetTimeScale(world.time().TimeScale()); }

void AudioSystem::LateUpdate(World& world) {
  // After the frame's game code: sounds started this frame already hear the
  // time scale it set.
  mixer_->SetTimeScale(world.time().TimeScale());
  // While the application is paused no frames are owed, so silent playback doesn't catch up
  // afterwards.
  if (!device_.IsOpen() && !world.ApplicationPaused()) PumpSilent(world.time().UnscaledDeltaTime());
}

void AudioSystem::PumpSilent(double seconds) {
  // The negated test turns away NaN as well as zero and negative times.
  if (!(seconds > 0)) return;
  // The cap keeps one long stall from owing an unbounded amount of mixing. Fractions carry over:
  // at 48000 Hz a 1/144 s frame owes about 333.33 frames, mixes 333 and keeps 0.33 for the next.
  pendingFrames_ += std::min(seconds, static_cast<double>(Time::kMaxFrameDelta)) * mixer_->DeviceRate();
  while (pendingFrames_ >= 1) {
    // A 1/60 s frame at 48000 Hz owes about 800 frames, mixed as blocks of 512 and 288.
    const int frames = static_cast<int>(std::min(pendingFrames_, static_cast<double>(kSilentBlock)));
    std::fill(scratch_.begin(), scratch_.end(), 0.f);
    mixer_->Mix(scratch_.data(), frames);
    if (monitor_) monitor_(scratch_.data(), frames);
    pendingFrames_ -= frames;
  }
}

void AudioSystem::OnApplicationPause(World&, bool paused) {
  mixer_->SetPaused(paused);
  device_.PauseMusic(paused);
}

AudioSystem* InstallAudio(App& app) {
  AudioOptions options;
  options.silent = app.Options().headless;
  return app.world().AddSystem(std::make_unique<AudioSystem>(options));
}

}  // namespace engine
