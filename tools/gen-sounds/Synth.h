#pragma once
// Small synthesis kit for the sound generator: seeded noise, filters,
// envelopes and buffer helpers. Everything is mono float at kRate.
#include <cmath>
#include <cstdint>
#include <vector>

namespace gensounds {

constexpr int kRate = 48000;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;

using Buffer = std::vector<float>;

inline std::size_t Samples(double seconds) { return static_cast<std::size_t>(std::lround(seconds * kRate)); }

// Deterministic noise (xorshift64*), so every build makes the same files.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
  std::uint64_t Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1Dull;
  }
  double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
  double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
  float Noise() { return static_cast<float>(2 * Uniform() - 1); }  // [-1, 1)

 private:
  std::uint64_t state_;
};

// Zero-delay-feedback state-variable filter: low, band and high outputs from
// one structure, stable for any cutoff below Nyquist.
class Svf {
 public:
  Svf(double cutoffHz, double q) { Set(cutoffHz, q); }
  void Set(double cutoffHz, double q) {
    const double hz = std::fmin(cutoffHz, 0.45 * kRate);
    g_ = std::tan(kPi * hz / kRate);
    k_ = 1 / q;
  }
  struct Out {
    float low, band, high;
  };
  Out Process(float x) {
    const double v3 = x - ic2_;
    const double v1 = (ic1_ * 1 + g_ * v3) / (1 + g_ * (g_ + k_));
    const double v2 = ic2_ + g_ * v1;
    ic1_ = 2 * v1 - ic1_;
    ic2_ = 2 * v2 - ic2_;
    return {static_cast<float>(v2), static_cast<float>(v1), static_cast<float>(x - k_ * v1 - v2)};
  }
  float Low(float x) { return Process(x).low; }
  float Band(float x) { return Process(x).band; }
  float High(float x) { return Process(x).high; }

 private:
  double g_ = 0, k_ = 1, ic1_ = 0, ic2_ = 0;
};

// Exponential decay with time constant `tau` seconds (1 at t = 0).
inline float Decay(double t, double tau) { return static_cast<float>(std::exp(-t / tau)); }

// Linear attack to 1 over `attack` s, hold, then linear release over the last
// `release` s of `length` s.
inline float AttackRelease(double t, double attack, double release, double length) {
  double g = 1;
  if (attack > 0 && t < attack) g = t / attack;
  if (release > 0 && t > length - release) g = std::fmin(g, (length - t) / release);
  return static_cast<float>(std::fmax(0.0, g));
}

// Piecewise-linear curve through (time, value) points, held past both ends.
double Curve(const std::vector<std::pair<double, double>>& points, double t);

// Scales the buffer so its largest sample is `peak`.
void Normalize(Buffer& b, float peak);

// Makes `b` loop without a click: the last `fade` seconds are cross-faded
// into the start and cut off (the result is `fade` shorter).
void MakeLoop(Buffer& b, double fade);

// Adds `src` into `dst` starting at sample `at` (growing dst when needed).
void MixInto(Buffer& dst, const Buffer& src, std::size_t at, float gain = 1);

// Band-limited sawtooth by additive synthesis (harmonics below 0.45 kRate),
// `phase` in cycles.
float AdditiveSaw(double phase, double hz, int maxHarmonics);

}  // namespace gensounds
