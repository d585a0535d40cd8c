#include "engine/audio/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/StderrToLog.h"
#include "engine/audio/VoiceMixer.h"
#include "engine/core/SharedLibrary.h"

namespace engine {

namespace {

// SDL_mixer is opened when a device is first opened: with its decoders it
// pulls in a dozen sound libraries that headless runs and simulations never
// use, and loading them cost a quarter of the process start.
struct MixerApi {
  bool ok = false;
  std::string error;
  decltype(&Mix_OpenAudioDevice) OpenAudioDevice = nullptr;
  decltype(&Mix_QuerySpec) QuerySpec = nullptr;
  decltype(&Mix_CloseAudio) CloseAudio = nullptr;
  decltype(&Mix_Init) Init = nullptr;
  decltype(&Mix_Quit) Quit = nullptr;
  decltype(&Mix_SetPostMix) SetPostMix = nullptr;
  decltype(&Mix_LoadMUS) LoadMUS = nullptr;
  decltype(&Mix_PlayMusic) PlayMusic = nullptr;
  decltype(&Mix_HaltMusic) HaltMusic = nullptr;
  decltype(&Mix_FreeMusic) FreeMusic = nullptr;
  decltype(&Mix_PlayingMusic) PlayingMusic = nullptr;
  decltype(&Mix_VolumeMusic) VolumeMusic = nullptr;
  decltype(&Mix_PauseMusic) PauseMusic = nullptr;
  decltype(&Mix_ResumeMusic) ResumeMusic = nullptr;
};

constexpr const char* kMixerLibrary = "libSDL2_mixer-2.0.so.0";

// Opened once per process, on the first device open; never closed (SDL may
// still hold its callbacks while the process ends).
const MixerApi& Mixer() {
  static const MixerApi api = [] {
    MixerApi a;
    SharedLibrary lib(kMixerLibrary, "the sound library");
    lib.Bind(a.OpenAudioDevice, "Mix_OpenAudioDevice");
    lib.Bind(a.QuerySpec, "Mix_QuerySpec");
    lib.Bind(a.CloseAudio, "Mix_CloseAudio");
    lib.Bind(a.Init, "Mix_Init");
    lib.Bind(a.Quit, "Mix_Quit");
    lib.Bind(a.SetPostMix, "Mix_SetPostMix");
    lib.Bind(a.LoadMUS, "Mix_LoadMUS");
    lib.Bind(a.PlayMusic, "Mix_PlayMusic");
    lib.Bind(a.HaltMusic, "Mix_HaltMusic");
    lib.Bind(a.FreeMusic, "Mix_FreeMusic");
    lib.Bind(a.PlayingMusic, "Mix_PlayingMusic");
    lib.Bind(a.VolumeMusic, "Mix_VolumeMusic");
    lib.Bind(a.PauseMusic, "Mix_PauseMusic");
    lib.Bind(a.ResumeMusic, "Mix_ResumeMusic");
    if (!lib.Complete()) {
      a.error = lib.Error();
      return a;
    }
    a.ok = true;
    return a;
  }();
  return api;
}

void SDLCALL PostMix(void* mixer, Uint8* stream, int bytes) {
  const int frames = bytes / static_cast<int>(2 * sizeof(float));
  static_cast<VoiceMixer*>(mixer)->Mix(reinterpret_cast<float*>(stream), frames);
}

}  // namespace

AudioDevice::~AudioDevice() { Close(); }

bool AudioDevice::Open(int rate, int bufferFrames, std::string* error) {
  Close();
  // The sound libraries below SDL write their complaints straight to stderr
  // when there is no device (and some when they are loaded); they belong in
  // the log file, not the terminal.
  StderrToLog quiet("Audio library: ");
  const MixerApi& mix = Mixer();
  if (!mix.ok) {
    *error = mix.error;
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    *error = SDL_GetError();
    return false;
  }
  // Only the rate may change: SDL converts to float stereo for us, which is
  // the one format the voice mixer writes. (SDL_mixer reports its errors
  // through SDL's.)
  if (mix.OpenAudioDevice(rate, AUDIO_F32SYS, 2, bufferFrames, nullptr, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) !=
      0) {
    *error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  int realRate = 0, channels = 0;
  Uint16 format = 0;
  if (!mix.QuerySpec(&realRate, &format, &channels) || format != AUDIO_F32SYS || channels != 2 ||
      realRate <= 0) {
    *error = "the device did not accept float stereo output";
    mix.CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  mix.Init(MIX_INIT_OGG);  // music decoders; a missing one only fails that format
  open_ = true;
  rate_ = realRate;
  bufferFrames_ = bufferFrames;
  return true;
}

void AudioDevice::Close() {
  if (!open_) return;
  SetVoiceMixer(nullptr);
  StopMusic();
  Mixer().CloseAudio();
  Mixer().Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  open_ = false;
  rate_ = 0;
}

void AudioDevice::SetVoiceMixer(VoiceMixer* mixer) {
  // SDL_mixer takes its own device lock here, so once this returns no
  // callback is still using the previous mixer.
  if (open_) Mixer().SetPostMix(mixer ? PostMix : nullptr, mixer);
}

bool AudioDevice::PlayMusic(const std::string& fullPath, bool loop, std::string* error) {
  if (!open_) return false;
  StopMusic();
  music_ = Mixer().LoadMUS(fullPath.c_str());
  if (!music_) {
    *error = SDL_GetError();
    return false;
  }
  if (Mixer().PlayMusic(music_, loop ? -1 : 1) != 0) {
    *error = SDL_GetError();
    StopMusic();
    return false;
  }
  return true;
}

void AudioDevice::StopMusic() {
  if (!music_) return;
  Mixer().HaltMusic();
  Mixer().FreeMusic(music_);
  music_ = nullptr;
}

bool AudioDevice::MusicPlaying() const { return music_ && Mixer().PlayingMusic(); }

void AudioDevice::SetMusicVolume(float volume) {
  if (!open_ || !std::isfinite(volume)) return;
  Mixer().VolumeMusic(static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME)));
}

void AudioDevice::PauseMusic(bool paused) {
  if (!music_) return;
  if (paused)
    Mixer().PauseMusic();
  else
    Mixer().ResumeMusic();
}

}  // namespace engine
