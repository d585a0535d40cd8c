/*
 * Turns real frame lengths into scaled game time and a number of fixed steps. BeginFrame adds to
 * accumulator_ and takes whole steps out; BeginFixedStep and EndFixedStep then bracket each step,
 * and FixedAlpha reads the remainder.
 */
#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

void Time::SetTimeScale(float scale) {
  if (!std::isfinite(scale) || scale < 0) {
    Log::Warning(Cat("Time scale ", scale, " refused; it stays ", timeScale_));
    return;
  }
  timeScale_ = scale;
}

void Time::SetFixedDeltaTime(float seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) {
    Log::Warning(Cat("Fixed step ", seconds, " refused; it stays ", fixedDeltaTime_));
    return;
  }
  fixedDeltaTime_ = seconds;
}

float Time::FixedAlpha() const {
  return static_cast<float>(std::clamp(accumulator_ / fixedDeltaTime_, 0.0, 0.999999));
}

int Time::BeginFrame(float realDelta) {
  if (!std::isfinite(realDelta) || realDelta < 0) realDelta = 0;
  float capped = std::min(realDelta, kMaxFrameDelta);
  ++frameCount_;
  unscaledDeltaTime_ = realDelta;
  realTime_ += realDelta;
  deltaTime_ = capped * timeScale_;
  gameTime_ += deltaTime_;
  accumulator_ += deltaTime_;
  // A tiny tolerance keeps 60 frames of 1/60 s at exactly 60 steps.
  const double h = fixedDeltaTime_;
  int steps = static_cast<int>(std::floor((accumulator_ + 1e-7) / h));
  // A 0.25 s frame at 1/60 s holds 15 steps: five run, and fmod keeps only a remainder shorter
  // than one step.
  if (steps > kMaxStepsPerFrame) {
    steps = kMaxStepsPerFrame;
    accumulator_ = std::fmod(accumulator_, h);
  } else {
    accumulator_ -= steps * h;
    // The tolerance can grant a step slightly early, leaving a tiny negative rest.
    if (accumulator_ < 0) accumulator_ = 0;
  }
  return steps;
}

void Time::BeginFixedStep() { inFixedStep_ = true; }

void Time::EndFixedStep() {
  inFixedStep_ = false;
  fixedTime_ += fixedDeltaTime_;
  ++fixedStepCount_;
}

}  // namespace engine
