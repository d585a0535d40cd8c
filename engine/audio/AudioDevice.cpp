#include "engine/audio/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/StderrToLog.h"
#include "engine/audio/VoiceMixer.h"

namespace engine {

namespace {

void SDLCALL PostMix(void* mixer, Uint8* stream, int bytes) {
  const int frames = bytes / static_cast<int>(2 * sizeof(float));
  static_cast<VoiceMixer*>(mixer)->Mix(reinterpret_cast<float*>(stream), frames);
}

}  // namespace

AudioDevice::~AudioDevice() { Close(); }

bool AudioDevice::Open(int rate, int bufferFrames, std::string* error) {
  Close();
  // The sound libraries below SDL write their complaints straight to stderr
  // when there is no device; they belong in the log file, not the terminal.
  StderrToLog quiet("Audio library: ");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    *error = SDL_GetError();
    return false;
  }
  // Only the rate may change: SDL converts to float stereo for us, which is
  // the one format the voice mixer writes.
  if (Mix_OpenAudioDevice(rate, AUDIO_F32SYS, 2, bufferFrames, nullptr, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) !=
      0) {
    *error = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  int realRate = 0, channels = 0;
  Uint16 format = 0;
  if (!Mix_QuerySpec(&realRate, &format, &channels) || format != AUDIO_F32SYS || channels != 2 ||
      realRate <= 0) {
    *error = "the device did not accept float stereo output";
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_Init(MIX_INIT_OGG);  // music decoders; a missing one only fails that format
  open_ = true;
  rate_ = realRate;
  bufferFrames_ = bufferFrames;
  return true;
}

void AudioDevice::Close() {
  if (!open_) return;
  SetVoiceMixer(nullptr);
  StopMusic();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  open_ = false;
  rate_ = 0;
}

void AudioDevice::SetVoiceMixer(VoiceMixer* mixer) {
  // SDL_mixer takes its own device lock here, so once this returns no
  // callback is still using the previous mixer.
  if (open_) Mix_SetPostMix(mixer ? PostMix : nullptr, mixer);
}

bool AudioDevice::PlayMusic(const std::string& fullPath, bool loop, std::string* error) {
  if (!open_) return false;
  StopMusic();
  music_ = Mix_LoadMUS(fullPath.c_str());
  if (!music_) {
    *error = Mix_GetError();
    return false;
  }
  if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) {
    *error = Mix_GetError();
    StopMusic();
    return false;
  }
  return true;
}

void AudioDevice::StopMusic() {
  if (!music_) return;
  Mix_HaltMusic();
  Mix_FreeMusic(music_);
  music_ = nullptr;
}

bool AudioDevice::MusicPlaying() const { return music_ && Mix_PlayingMusic(); }

void AudioDevice::SetMusicVolume(float volume) {
  if (!open_ || !std::isfinite(volume)) return;
  Mix_VolumeMusic(static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME)));
}

void AudioDevice::PauseMusic(bool paused) {
  if (!music_) return;
  if (paused)
    Mix_PauseMusic();
  else
    Mix_ResumeMusic();
}

}  // namespace engine
