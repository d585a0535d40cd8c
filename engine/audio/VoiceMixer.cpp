/*
 * The control calls check their arguments against a game-side slot table and push commands; Mix
 * drains these into a separate voice table and renders from that. The tables are linked by the
 * ring and by finished_, where the audio side publishes the generation that ended in each slot.
 * Voices are summed into the caller's buffer without limiting, and only the finished sum gets the
 * master gain and the limiter.
 */
#include "engine/audio/VoiceMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/SoftLimiter.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

float Clamp(float v, float lo, float hi) { return std::min(hi, std::max(lo, v)); }

// Equal-power pan scaled so the centre leaves both channels at unity.
void PanGains(float pan, float volume, float& left, float& right) {
  // Maps pan -1..1 to an angle of 0..pi/2. At the centre, cos and sin are both 0.707, and the
  // sqrt(2) brings each gain back to `volume`; hard left gives 1.414 * volume and 0.
  const float angle = (pan + 1.f) * 0.25f * 3.14159265f;
  left = volume * std::sqrt(2.f) * std::cos(angle);
  right = volume * std::sqrt(2.f) * std::sin(angle);
}

}  // namespace

VoiceMixer::VoiceMixer(int deviceRate) : deviceRate_(deviceRate > 0 ? deviceRate : 48000) {}

// ---------------------------------------------------------------- game thread

bool VoiceMixer::Live(int slot) const {
  const Slot& s = slots_[static_cast<std::size_t>(slot)];
  // The acquire pairs with the release in Finish. A slot that was never used reads as free, since
  // `stopped` starts true.
  return !s.stopped &&
         finished_[static_cast<std::size_t>(slot)].load(std::memory_order_acquire) != s.generation;
}

// The per-clip limit is tested before free slots, so a ninth play of one clip replaces its oldest
// voice even while other slots are idle. The result is always a valid index: with no free slot
// every slot is live, so `oldest` has been set. Age comes from startOrder because generations
// count per slot and can't be compared across slots.
int VoiceMixer::PickSlot(const AudioClip* clip) const {
  int sameClip = 0, oldestSame = -1, oldest = -1, freeSlot = -1;
  for (int i = 0; i < kMaxVoices; ++i) {
    const Slot& s = slots_[static_cast<std::size_t>(i)];
    if (!Live(i)) {
      if (freeSlot < 0) freeSlot = i;
      continue;
    }
    if (s.clip == clip) {
      ++sameClip;
      if (oldestSame < 0 || s.startOrder < slots_[static_cast<std::size_t>(oldestSame)].startOrder)
        oldestSame = i;
    }
    if (oldest < 0 || s.startOrder < slots_[static_cast<std::size_t>(oldest)].startOrder) oldest = i;
  }
  if (sameClip >= kMaxVoicesPerClip) return oldestSame;
  return freeSlot >= 0 ? freeSlot : oldest;
}

bool VoiceMixer::Send(const Command& command) {
  if (ring_.Push(command)) return true;
  ++dropped_;
  if (!warnedFull_) {
    warnedFull_ = true;
    Log::Warning("Audio: command queue full (the audio thread is not running); sound commands are dropped");
  }
  return false;
}

VoiceHandle VoiceMixer::Play(const ClipPtr& clip, const VoiceParams& params) {
  // MixVoice relies on this check: it computes Frames() - 1 and takes positions modulo the length,
  // neither of which works for an empty clip.
  if (!clip || clip->Frames() == 0) return {};
  const int slot = PickSlot(clip.get());
  Slot& s = slots_[static_cast<std::size_t>(slot)];
  std::uint32_t generation = s.generation + 1;
  if (generation == 0) generation = 1;  // 0 means "no voice"

  Command c;
  c.type = CommandType::Play;
  c.slot = static_cast<std::uint32_t>(slot);
  c.generation = generation;
  c.clip = clip.get();
  c.params = params;
  // A non-finite value falls back to its default here, as the voice needs some value to start
  // with; the setters ignore such a value and keep the old one.
  c.params.volume = std::isfinite(params.volume) ? Clamp(params.volume, 0, kMaxVolume) : 1.f;
  c.params.pitch = std::isfinite(params.pitch) ? Clamp(params.pitch, 0, kMaxPitch) : 1.f;
  c.params.pan = std::isfinite(params.pan) ? Clamp(params.pan, -1, 1) : 0.f;
  // The clip must outlive any voice reading it: keep it before the audio
  // thread can see the pointer.
  retained_.try_emplace(clip.get(), clip);
  if (!Send(c)) return {};

  // Updated only once the command is queued, so a failed Play leaves the slot's previous voice and
  // its handle as they were.
  s.generation = generation;
  s.startOrder = nextStartOrder_++;
  s.clip = clip.get();
  s.stopped = false;
  return {static_cast<std::uint32_t>(slot), generation};
}

bool VoiceMixer::IsPlaying(VoiceHandle handle) const {
  if (!handle.Valid() || handle.slot >= static_cast<std::uint32_t>(kMaxVoices)) return false;
  return slots_[handle.slot].generation == handle.generation && Live(static_cast<int>(handle.slot));
}

int VoiceMixer::PlayingCount() const {
  int n = 0;
  for (int i = 0; i < kMaxVoices; ++i) n += Live(i) ? 1 : 0;
  return n;
}

void VoiceMixer::Stop(VoiceHandle handle) {
  if (!IsPlaying(handle)) return;
  Command c;
  c.type = CommandType::Stop;
  c.slot = handle.slot;
  c.generation = handle.generation;
  Send(c);
  // Set without waiting for the audio thread, so PickSlot may hand the slot out again at once. If
  // that Play is applied in the same Mix as the Stop, it overwrites the voice before any fade is
  // mixed.
  slots_[handle.slot].stopped = true;
}

void VoiceMixer::StopAll() {
  Command c;
  c.type = CommandType::StopAll;
  Send(c);
  for (auto& s : slots_) s.stopped = true;
}

void VoiceMixer::SetPitch(VoiceHandle handle, float pitch) {
  if (!std::isfinite(pitch) || !IsPlaying(handle)) return;
  Command c;
  c.type = CommandType::SetPitch;
  c.slot = handle.slot;
  c.generation = handle.generation;
  c.value = Clamp(pitch, 0, kMaxPitch);
  Send(c);
}

void VoiceMixer::SetVolume(VoiceHandle handle, float volume) {
  if (!std::isfinite(volume) || !IsPlaying(handle)) return;
  Command c;
  c.type = CommandType::SetVolume;
  c.slot = handle.slot;
  c.generation = handle.generation;
  c.value = Clamp(volume, 0, kMaxVolume);
  Send(c);
}

void VoiceMixer::SetPan(VoiceHandle handle, float pan) {
  if (!std::isfinite(pan) || !IsPlaying(handle)) return;
  Command c;
  c.type = CommandType::SetPan;
  c.slot = handle.slot;
  c.generation = handle.generation;
  c.value = Clamp(pan, -1, 1);
  Send(c);
}

void VoiceMixer::SetTimeScale(float scale) {
  if (!std::isfinite(scale)) return;
  // Relaxed order is enough for this and the two settings below: each value stands alone and
  // publishes no other data.
  timeScale_.store(std::max(0.f, scale), std::memory_order_relaxed);
}

void VoiceMixer::SetMasterGain(float gain) {
  if (!std::isfinite(gain)) return;
  masterGain_.store(Clamp(gain, 0, 1), std::memory_order_relaxed);
}

void VoiceMixer::SetPaused(bool paused) { paused_.store(paused, std::memory_order_relaxed); }

// ---------------------------------------------------------------- audio thread

void VoiceMixer::Apply(const Command& c) {
  // Handled before the slot lookup because this command carries no slot or generation.
  if (c.type == CommandType::StopAll) {
    for (auto& v : voices_)
      if (v.active) v.stopping = true;
    return;
  }
  Voice& v = voices_[c.slot];
  if (c.type == CommandType::Play) {
    // Replaces whatever the slot held (a finished or stolen voice).
    v = Voice{};
    v.clip = c.clip;
    v.generation = c.generation;
    v.pitch = c.params.pitch;
    v.volume = c.params.volume;
    v.pan = c.params.pan;
    v.loop = c.params.loop;
    v.follows = c.params.followsTimeScale;
    v.active = true;
    // Full gain from the first frame keeps a click's transient.
    PanGains(v.pan, v.volume, v.gainL, v.gainR);
    return;
  }
  if (!v.active || v.generation != c.generation) return;  // stale handle
  switch (c.type) {
    case CommandType::Stop:
      v.stopping = true;
      break;
    case CommandType::SetPitch:
      v.pitch = c.value;
      break;
    case CommandType::SetVolume:
      // Only the goal changes here; MixVoice moves the applied gains towards it.
      v.volume = c.value;
      break;
    case CommandType::SetPan:
      v.pan = c.value;
      break;
    default:
      break;
  }
}

void VoiceMixer::Finish(int slot) {
  Voice& v = voices_[static_cast<std::size_t>(slot)];
  v.active = false;
  // Storing the generation rather than a flag keeps a late finish from ending a newer voice. If 5
  // is stored after the game thread has moved the slot on to 6, Live still returns true.
  finished_[static_cast<std::size_t>(slot)].store(v.generation, std::memory_order_release);
}

void VoiceMixer::MixVoice(int slot, float* out, int frames, float timeScale) {
  Voice& v = voices_[static_cast<std::size_t>(slot)];
  const AudioClip& clip = *v.clip;
  // Clip frames to advance per output frame: a 44100 Hz clip on a 48000 Hz device at pitch 1 steps
  // by 0.91875.
  const double step =
      static_cast<double>(v.pitch) * (v.follows ? timeScale : 1.f) * clip.SampleRate() / deviceRate_;
  if (step <= 0) {
    // Frozen (pitch or time scale 0): silent, no DC from a held sample.
    if (v.stopping) Finish(slot);
    return;
  }
  float targetL = 0, targetR = 0;
  // A stopping voice keeps both targets at 0, so it reaches silence on the last frame of this
  // buffer and is finished below.
  if (!v.stopping) PanGains(v.pan, v.volume, targetL, targetR);
  // Gains move linearly across the buffer so volume changes don't click.
  const float dL = (targetL - v.gainL) / static_cast<float>(frames);
  const float dR = (targetR - v.gainR) / static_cast<float>(frames);
  float gL = v.gainL, gR = v.gainR;

  const float* data = clip.Data();
  const double length = static_cast<double>(clip.Frames());
  const std::size_t last = clip.Frames() - 1;
  const bool stereo = clip.Channels() == 2;
  double pos = v.position;
  bool ended = false;
  for (int f = 0; f < frames; ++f) {
    if (pos >= length) {
      if (!v.loop) {
        ended = true;
        break;
      }
      // One step can exceed the whole clip, so a single subtraction might not be enough: with 3
      // frames and a step of 8, position 8 becomes 2. The fraction survives, which keeps the loop
      // in time.
      pos = std::fmod(pos, length);
    }
    const std::size_t i = static_cast<std::size_t>(pos);
    // Weight of the next frame: position 2.25 mixes 0.75 of frame 2 with 0.25 of frame 3.
    const float frac = static_cast<float>(pos - static_cast<double>(i));
    // The frame after the last one is the first (looping) or silence.
    const bool wrap = i == last;
    const bool haveNext = !wrap || v.loop;
    const std::size_t j = wrap ? 0 : i + 1;
    // Stepping before use makes the last frame, not the one after it, land on the target.
    gL += dL;
    gR += dR;
    if (stereo) {
      const float l0 = data[2 * i], r0 = data[2 * i + 1];
      const float l1 = haveNext ? data[2 * j] : 0.f, r1 = haveNext ? data[2 * j + 1] : 0.f;
      out[2 * f] += (l0 + (l1 - l0) * frac) * gL;
      out[2 * f + 1] += (r0 + (r1 - r0) * frac) * gR;
    } else {
      const float s0 = data[i];
      const float s1 = haveNext ? data[j] : 0.f;
      const float s = s0 + (s1 - s0) * frac;
      out[2 * f] += s * gL;
      out[2 * f + 1] += s * gR;
    }
    pos += step;
  }
  v.position = pos;
  // Stores the exact target instead of gL, so rounding in the ramp doesn't build up over buffers.
  v.gainL = targetL;
  v.gainR = targetR;
  // Testing the position again lets a one-shot that ends exactly with the buffer finish now
  // instead of on the next Mix.
  if (ended || (!v.loop && pos >= length) || v.stopping) Finish(slot);
}

void VoiceMixer::Mix(float* out, int frames) {
  // Returns before draining the ring, so commands wait for a real buffer; the ramps below also
  // divide by `frames`.
  if (frames <= 0) return;
  Command c;
  while (ring_.Pop(c)) Apply(c);

  // Read once, so all voices in this buffer share the same pause state and time scale.
  const bool paused = paused_.load(std::memory_order_relaxed);
  const float timeScale = timeScale_.load(std::memory_order_relaxed);
  for (int i = 0; i < kMaxVoices; ++i) {
    const Voice& v = voices_[static_cast<std::size_t>(i)];
    if (!v.active) continue;
    if (!paused)
      MixVoice(i, out, frames, timeScale);
    else if (v.stopping)
      Finish(i);  // no fade while paused: nothing is audible anyway
  }

  const float target = masterGain_.load(std::memory_order_relaxed);
  // Same ramp as for voices: going from 1 to 0 over 480 frames lowers the gain by 1/480 per frame.
  const float dGain = (target - appliedMaster_) / static_cast<float>(frames);
  float gain = appliedMaster_;
  for (int f = 0; f < frames; ++f) {
    gain += dGain;
    out[2 * f] = SoftLimit(out[2 * f] * gain);
    out[2 * f + 1] = SoftLimit(out[2 * f + 1] * gain);
  }
  appliedMaster_ = target;
  framesMixed_.fetch_add(static_cast<std::uint64_t>(frames), std::memory_order_relaxed);
}

}  // namespace engine
