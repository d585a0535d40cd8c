#pragma once
// Measurements on mixer output for the audio tests: test tones, rendering a
// mixer into a buffer, frequency by zero crossings and by Goertzel power.
#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/VoiceMixer.h"

namespace audiotest {

constexpr double kTwoPi = 6.283185307179586;

// A sine of `hz` for `seconds`, mono or the same tone in both channels.
inline engine::ClipPtr Tone(double hz, double seconds, int rate, float amplitude = 0.5f, int channels = 1) {
  const auto frames = static_cast<std::size_t>(std::lround(seconds * rate));
  std::vector<float> s(frames * static_cast<std::size_t>(channels));
  for (std::size_t f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c)
      s[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
          amplitude * static_cast<float>(std::sin(kTwoPi * hz * static_cast<double>(f) / rate));
  return std::make_shared<const engine::AudioClip>(std::move(s), channels, rate, "tone");
}

// Mixes `frames` stereo frames in buffers of `block` frames, as a device would.
inline std::vector<float> Render(engine::VoiceMixer& mixer, std::size_t frames, int block = 512) {
  std::vector<float> out(frames * 2, 0.f);
  for (std::size_t done = 0; done < frames;) {
    const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(block), frames - done));
    mixer.Mix(out.data() + done * 2, n);
    done += static_cast<std::size_t>(n);
  }
  return out;
}

// One channel (0 left, 1 right) of interleaved stereo.
inline std::vector<float> Channel(const std::vector<float>& stereo, int channel) {
  std::vector<float> out(stereo.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = stereo[2 * i + static_cast<std::size_t>(channel)];
  return out;
}

// Frequency from the rising zero crossings, each placed between its two
// samples by linear interpolation. 0 when fewer than two crossings.
inline double ZeroCrossingHz(const std::vector<float>& x, int rate) {
  double first = -1, last = -1;
  int count = 0;
  for (std::size_t i = 1; i < x.size(); ++i) {
    if (x[i - 1] < 0 && x[i] >= 0) {
      const double t = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
      if (first < 0) first = t;
      last = t;
      ++count;
    }
  }
  if (count < 2) return 0;
  return (count - 1) * rate / (last - first);
}

// Power of `x` at one frequency (Goertzel), normalised by length.
inline double GoertzelPower(const std::vector<float>& x, double hz, int rate) {
  const double coeff = 2 * std::cos(kTwoPi * hz / rate);
  double s1 = 0, s2 = 0;
  for (float v : x) {
    const double s0 = v + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
  return power / (static_cast<double>(x.size()) * static_cast<double>(x.size()));
}

// Index one past the last sample louder than `threshold` (0 when silent).
inline std::size_t AudibleEnd(const std::vector<float>& x, float threshold = 1e-4f) {
  for (std::size_t i = x.size(); i > 0; --i)
    if (std::fabs(x[i - 1]) > threshold) return i;
  return 0;
}

inline float MaxAbs(const std::vector<float>& x) {
  float m = 0;
  for (float v : x) m = std::max(m, std::fabs(v));
  return m;
}

}  // namespace audiotest
