#pragma once
// The sound device through SDL_mixer (opened with dlopen on the first Open,
// so runs without a device never load it): float stereo, with our voice
// mixer in SDL_mixer's post-mix hook (on top of the music SDL_mixer streams).
// Only the AudioSystem uses this; game code goes through the system.
#include <string>

struct _Mix_Music;

namespace engine {

class VoiceMixer;

class AudioDevice {
 public:
  AudioDevice() = default;
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // Opens the default output asking for `rate` Hz and `bufferFrames` frames
  // per callback; the device may choose another rate (see Rate()). False,
  // with the reason in `error`, when there is no usable device.
  bool Open(int rate, int bufferFrames, std::string* error);
  void Close();
  bool IsOpen() const { return open_; }
  int Rate() const { return rate_; }
  int BufferFrames() const { return bufferFrames_; }

  // Runs `mixer` on every device buffer until set to null. The mixer must
  // outlive the hook; setting null waits for a running callback to end.
  void SetVoiceMixer(VoiceMixer* mixer);

  // Streams a music file (OGG, WAV, MP3, FLAC). Replaces the current track.
  bool PlayMusic(const std::string& fullPath, bool loop, std::string* error);
  void StopMusic();
  bool MusicPlaying() const;
  void SetMusicVolume(float volume);  // 0..1
  void PauseMusic(bool paused);

 private:
  _Mix_Music* music_ = nullptr;
  bool open_ = false;
  int rate_ = 0;
  int bufferFrames_ = 0;
};

}  // namespace engine
