#pragma once
// Soft-knee limiter for the final mix: samples up to the knee pass unchanged,
// louder ones bend smoothly towards (never reach) full scale. Summing many
// voices easily exceeds 1.0, which a 16-bit device would clip hard.
#include <cmath>

namespace engine {

constexpr float kLimiterKnee = 0.8f;

inline float SoftLimit(float x) {
  if (std::isnan(x)) return 0.f;  // one bad sample must not poison the device
  const float a = std::fabs(x);
  if (a <= kLimiterKnee) return x;
  const float room = 1.f - kLimiterKnee;
  return std::copysign(kLimiterKnee + room * std::tanh((a - kLimiterKnee) / room), x);
}

}  // namespace engine
