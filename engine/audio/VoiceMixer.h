#pragma once
// The game's own sound-effect mixer. SDL_mixer has no per-channel pitch, so
// every effect voice is mixed here, on top of SDL_mixer's music, inside its
// post-mix callback (or by the game thread itself when running silent).
//
// Threads: the control functions (Play .. SetPaused) belong to one "game"
// thread; Mix belongs to one "audio" thread (may be the same thread). They
// talk through a lock-free command ring plus one atomic per voice slot, so the
// audio thread never blocks. Commands reach the voices at the start of the
// next Mix call.
//
// Handles are slot + generation: a call with the handle of a voice that has
// finished (or was stolen) is ignored, so it can never touch the sound that
// now owns the slot.
#include <array>
#include <atomic>
#include <cstdint>
#include <unordered_map>

#include "engine/audio/AudioClip.h"
#include "engine/audio/CommandRing.h"

namespace engine {

struct VoiceHandle {
  std::uint32_t slot = 0;
  std::uint32_t generation = 0;  // 0: no voice
  bool Valid() const { return generation != 0; }
  bool operator==(const VoiceHandle&) const = default;
};

struct VoiceParams {
  float volume = 1;  // linear gain, 0..4 (1 = the clip as recorded)
  float pitch = 1;   // playback speed factor, 0..16 (0 freezes the voice)
  float pan = 0;     // -1 left .. 1 right; equal power, unity gain at 0
  bool loop = false;
  // True for game sounds: the read speed is multiplied by the time scale, so
  // slow motion lowers them and time scale 0 freezes them. False for UI.
  bool followsTimeScale = true;
};

class VoiceMixer {
 public:
  static constexpr int kMaxVoices = 64;
  // Voices of one clip at once; a further play replaces the oldest of them,
  // so a burst of impacts can't take every voice.
  static constexpr int kMaxVoicesPerClip = 8;
  static constexpr float kMaxPitch = 16;
  static constexpr float kMaxVolume = 4;

  // `deviceRate`: output frames per second (> 0). Output is stereo float.
  explicit VoiceMixer(int deviceRate);
  VoiceMixer(const VoiceMixer&) = delete;
  VoiceMixer& operator=(const VoiceMixer&) = delete;

  // ---- game thread ------------------------------------------------------
  // Starts a voice. When every slot is busy the oldest voice is stolen. An
  // invalid handle when the clip is null or empty, or the ring is full.
  VoiceHandle Play(const ClipPtr& clip, const VoiceParams& params);
  void Stop(VoiceHandle handle);  // fades out over one buffer
  void StopAll();
  void SetPitch(VoiceHandle handle, float pitch);
  void SetVolume(VoiceHandle handle, float volume);  // ramped over one buffer
  void SetPan(VoiceHandle handle, float pan);
  // True from Play until the voice ends, is stopped or is stolen. Becomes
  // false as soon as Stop is called; a natural end shows up after the audio
  // thread has mixed it.
  bool IsPlaying(VoiceHandle handle) const;
  int PlayingCount() const;

  // Time scale of the game clock (>= 0), read once per Mix call.
  void SetTimeScale(float scale);
  // Gain of the whole output, music included (0 mutes), ramped per buffer.
  void SetMasterGain(float gain);
  // Application paused: every voice freezes silently (UI voices too).
  void SetPaused(bool paused);

  int DeviceRate() const { return deviceRate_; }
  // Commands lost because the ring was full (the audio thread stalled).
  std::uint64_t DroppedCommands() const { return dropped_; }
  // Frames mixed so far (any thread; shows the audio thread is running).
  std::uint64_t FramesMixed() const { return framesMixed_.load(std::memory_order_relaxed); }

  // ---- audio thread ------------------------------------------------------
  // Adds every voice to `stereo` (interleaved L R, `frames` frames, holding
  // the music or zeros), applies the master gain, then the soft limiter.
  // Never allocates or locks.
  void Mix(float* stereo, int frames);

 private:
  enum class CommandType : std::uint8_t { Play, Stop, StopAll, SetPitch, SetVolume, SetPan };
  struct Command {
    CommandType type = CommandType::Stop;
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
    const AudioClip* clip = nullptr;
    float value = 0;
    VoiceParams params;
  };
  // Audio-thread state of one slot.
  struct Voice {
    const AudioClip* clip = nullptr;
    std::uint32_t generation = 0;
    double position = 0;  // in clip frames
    float pitch = 1, volume = 1, pan = 0;
    float gainL = 0, gainR = 0;  // gains applied at the end of the last buffer
    bool loop = false, follows = true, active = false, stopping = false;
  };
  // Game-thread view of one slot.
  struct Slot {
    std::uint32_t generation = 0;
    std::uint64_t startOrder = 0;
    const AudioClip* clip = nullptr;
    bool stopped = true;
  };

  bool Live(int slot) const;
  int PickSlot(const AudioClip* clip) const;
  bool Send(const Command& command);
  void Apply(const Command& command);
  void MixVoice(int slot, float* stereo, int frames, float timeScale);
  void Finish(int slot);

  const int deviceRate_;
  CommandRing<Command, 1024> ring_;
  std::array<std::atomic<std::uint32_t>, kMaxVoices> finished_{};  // audio -> game
  std::atomic<float> timeScale_{1};
  std::atomic<float> masterGain_{1};
  std::atomic<bool> paused_{false};
  std::atomic<std::uint64_t> framesMixed_{0};

  // Game thread only.
  std::array<Slot, kMaxVoices> slots_{};
  std::uint64_t nextStartOrder_ = 1;
  std::uint64_t dropped_ = 0;
  bool warnedFull_ = false;
  std::unordered_map<const AudioClip*, ClipPtr> retained_;

  // Audio thread only.
  std::array<Voice, kMaxVoices> voices_{};
  float appliedMaster_ = 1;
};

}  // namespace engine
