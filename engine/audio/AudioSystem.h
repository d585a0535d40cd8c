#pragma once
// Sound for one world: the device (or silence), the voice mixer that every
// AudioSource plays through, music, and the game's sound switch.
//
// With a device the mixer runs on SDL's audio thread. Without one (no device
// could be opened, or a headless run) the system runs silent: it mixes the
// same voices into a scratch buffer once per frame, by the frame's real time,
// so clip lengths, IsPlaying and everything that depends on them behave as
// with a device, and headless runs stay deterministic.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/VoiceMixer.h"
#include "engine/core/World.h"

namespace engine {

class App;

struct AudioOptions {
  bool silent = false;     // never open a device (headless runs, tests)
  int sampleRate = 48000;  // asked for; the device may pick another
  int bufferFrames = 512;  // frames per device callback
};

class AudioSystem final : public System {
 public:
  explicit AudioSystem(AudioOptions options = {});
  ~AudioSystem() override;

  // The audio system of a world, or null when the world has none.
  static AudioSystem* Of(const World& world) { return world.GetSystem<AudioSystem>(); }

  bool HasDevice() const { return device_.IsOpen(); }
  int SampleRate() const { return mixer_->DeviceRate(); }
  VoiceMixer& Mixer() { return *mixer_; }
  const VoiceMixer& Mixer() const { return *mixer_; }

  // The game's sound setting. Off: everything is muted at once (music too)
  // and new effect voices are refused; music may still be started, so that
  // switching sound on makes it audible. On by default.
  void SetSoundOn(bool on);
  bool SoundOn() const { return soundOn_; }

  // Plays a clip with no source behind it (interface clicks). Refused while
  // sound is off.
  VoiceHandle PlayClip(const ClipPtr& clip, const VoiceParams& params);

  // Music by content path ("Sounds/Music1" finds .ogg, .wav, .mp3 or .flac).
  // False with a warning when the track is missing or can't be played. While
  // silent the track is only found, and counts as playing until stopped.
  bool PlayMusic(const std::string& path, bool loop = true);
  void StopMusic();
  bool MusicPlaying() const;
  const std::string& MusicPath() const { return musicPath_; }
  void SetMusicVolume(float volume);  // 0..1, default 1
  float MusicVolume() const { return musicVolume_; }

  // While silent, receives every block the mixer produces (interleaved
  // stereo): lets tests hear the output, or a headless run record it.
  using Monitor = std::function<void(const float* stereo, int frames)>;
  void SetSilentMonitor(Monitor monitor) { monitor_ = std::move(monitor); }

  void PreFrame(World& world) override;
  void LateUpdate(World& world) override;
  void OnApplicationPause(World& world, bool paused) override;

 private:
  void PumpSilent(double seconds);

  AudioDevice device_;
  std::unique_ptr<VoiceMixer> mixer_;
  std::vector<float> scratch_;
  Monitor monitor_;
  double pendingFrames_ = 0;  // silent mode: frames owed to the mixer
  bool soundOn_ = true;
  std::string musicPath_;
  bool musicPlaying_ = false;  // silent mode's notion of playing music
  float musicVolume_ = 1;
};

// Adds an audio system to the app's world: silent for headless runs.
AudioSystem* InstallAudio(App& app);

}  // namespace engine
