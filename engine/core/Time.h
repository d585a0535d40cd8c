#pragma once
// The game clock. Game time is real time times the time scale; the world
// advances it once per frame and runs fixed steps from an accumulator.
#include <chrono>
#include <cstdint>

namespace engine {

class Time {
 public:
  // Game seconds since the world started (scaled). Inside a fixed step this is
  // the fixed-step time, as physics code expects.
  double GameTime() const { return inFixedStep_ ? fixedTime_ : gameTime_; }
  // Real seconds since the world started (unscaled, never paused by scale).
  double RealTime() const { return realTime_; }
  // Scaled seconds of this frame; the fixed step inside a fixed step.
  float DeltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
  float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
  float TimeScale() const { return timeScale_; }
  // Negative or non-finite values are refused (kept as they were).
  void SetTimeScale(float scale);
  float FixedDeltaTime() const { return fixedDeltaTime_; }
  void SetFixedDeltaTime(float seconds);
  double FixedTime() const { return fixedTime_; }
  std::int64_t FrameCount() const { return frameCount_; }
  std::int64_t FixedStepCount() const { return fixedStepCount_; }
  bool InFixedStep() const { return inFixedStep_; }
  // Fraction of a fixed step that game time is ahead of the last physics state
  // (for render interpolation), in [0, 1).
  float FixedAlpha() const;

  // Frames longer than this (real seconds) are cut, so a hitch runs at most
  // kMaxStepsPerFrame steps and drops the rest.
  static constexpr float kMaxFrameDelta = 0.25f;
  static constexpr int kMaxStepsPerFrame = 5;

  // Driven by the world; returns the number of fixed steps to run this frame.
  int BeginFrame(float realDelta);
  void BeginFixedStep();
  void EndFixedStep();

 private:
  double gameTime_ = 0, realTime_ = 0, fixedTime_ = 0;
  float deltaTime_ = 0, unscaledDeltaTime_ = 0;
  float timeScale_ = 1;
  float fixedDeltaTime_ = 1.f / 60.f;
  double accumulator_ = 0;
  std::int64_t frameCount_ = 0, fixedStepCount_ = 0;
  bool inFixedStep_ = false;
};

// A source of real time in seconds. The application uses the steady clock;
// tests use FakeClock and advance it by hand.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double Now() = 0;
};

class SteadyClock final : public Clock {
 public:
  double Now() override {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
  }
};

class FakeClock final : public Clock {
 public:
  double Now() override { return now_; }
  void Advance(double seconds) { now_ += seconds; }

 private:
  double now_ = 0;
};

}  // namespace engine
